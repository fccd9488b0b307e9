import { gql } from '@apollo/client';
import { FOLDER_SELECTION } from './selections';

export const GET_FOLDER = gql`
  query GetFolder($folder: ID) {
    getFolder(folder: $folder) { ${FOLDER_SELECTION} }
  }
`;

/** `folder` is the parent; none lists the root folders of the space. */
export const GET_FOLDERS = gql`
  query GetFolders($type: String, $project: ID, $folder: ID) {
    getFolders(type: $type, project: $project, folder: $folder) { ${FOLDER_SELECTION} }
  }
`;

export const SET_FOLDER = gql`
  mutation SetFolder(
    $name: String!
    $project: ID!
    $task: ID
    $level: Int
    $folder: ID
    $type: String
  ) {
    setFolder(name: $name, project: $project, task: $task, level: $level, folder: $folder, type: $type) {
      ${FOLDER_SELECTION}
    }
  }
`;

export const EDI_FOLDER = gql`
  mutation EdiFolder($name: String!, $folder: ID) {
    ediFolder(name: $name, folder: $folder) { ${FOLDER_SELECTION} }
  }
`;

export const DEL_FOLDER = gql`
  mutation DelFolder($folder: ID!) {
    delFolder(folder: $folder) {
      id
    }
  }
`;

export const SUB_FOLDER = gql`
  subscription SubFolder($team: ID!) {
    subFolder(team: $team) { ${FOLDER_SELECTION} }
  }
`;
