import { gql } from '@apollo/client';
import { TAG_SELECTION } from './selections';

// Tags, and lists (tags with isSprint true).

export const GET_TAGS = gql`
  query GetTags($project: ID) {
    getTags(project: $project) { ${TAG_SELECTION} }
  }
`;

export const SET_TAG = gql`
  mutation SetTag($name: String!, $project: ID!, $isSprint: Boolean, $color: String) {
    setTag(name: $name, project: $project, isSprint: $isSprint, color: $color) { ${TAG_SELECTION} }
  }
`;

export const EDI_TAG = gql`
  mutation EdiTag($id: ID!, $name: String, $isSprint: Boolean, $color: String, $tasks: [ID]) {
    ediTag(id: $id, name: $name, isSprint: $isSprint, color: $color, tasks: $tasks) { ${TAG_SELECTION} }
  }
`;

/** Sent under the lower-case operation name `delTag`, as the server expects. */
export const DEL_TAG = gql`
  mutation delTag($id: ID!) {
    delTag(id: $id) { ${TAG_SELECTION} }
  }
`;

/** Tags and lists of the spaces the user sees, as other members change them. */
export const SUB_TAG = gql`
  subscription SubTag {
    subTag {
      ${TAG_SELECTION}
      project { id }
    }
  }
`;
