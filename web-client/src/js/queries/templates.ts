import { gql } from '@apollo/client';
import { TEMPLATE_SELECTION } from './selections';

export const GET_TEMPLATES = gql`
  query GetTemplates {
    getTemplates { ${TEMPLATE_SELECTION} }
  }
`;

export const SET_TEMPLATE = gql`
  mutation SetTemplate(
    $name: String
    $type: String
    $tasks: [ID]
    $docs: [ID]
    $lists: [ID]
    $spaces: [ID]
  ) {
    setTemplate(name: $name, type: $type, tasks: $tasks, docs: $docs, lists: $lists, spaces: $spaces) {
      ${TEMPLATE_SELECTION}
    }
  }
`;

export const EDI_TEMPLATE = gql`
  mutation EdiTemplate(
    $id: ID!
    $name: String
    $tasks: [ID]
    $docs: [ID]
    $lists: [ID]
    $spaces: [ID]
  ) {
    ediTemplate(id: $id, name: $name, tasks: $tasks, docs: $docs, lists: $lists, spaces: $spaces) {
      ${TEMPLATE_SELECTION}
    }
  }
`;

export const DEL_TEMPLATE = gql`
  mutation DelTemplate($id: ID!) {
    delTemplate(id: $id) {
      id
    }
  }
`;

/** Templates of the current team, as other members change them. */
export const SUB_TEMPLATE = gql`
  subscription SubTemplate {
    subTemplate { ${TEMPLATE_SELECTION} }
  }
`;
