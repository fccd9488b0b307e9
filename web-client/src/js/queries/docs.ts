import { gql } from '@apollo/client';
import { DOCUMENT_SELECTION, FILE_SELECTION, VERSION_SELECTION } from './selections';

// Documents (records of type Wall; several operations carry the older name
// "workspace"), their versions, and the recent-activity overview.

/** Scoped to a space or folder the server answers all documents; unscoped it pages by `limit`/`offset`. */
export const GET_WALLS = gql`
  query GetWalls($project: ID, $folder: ID, $limit: Int, $offset: Int) {
    getWalls(project: $project, folder: $folder, limit: $limit, offset: $offset) { ${DOCUMENT_SELECTION} }
  }
`;

export const GET_WALL = gql`
  query GetWall($id: ID!) {
    getWall(id: $id) {
      ${DOCUMENT_SELECTION}
      preview
    }
  }
`;

/** A shared document for public viewing. */
export const GET_WORKSPACE = gql`
  query GetWorkspace($workspace: ID!) {
    getWorkspace(workspace: $workspace) {
      title
      cover
      emoji
      shared
      description
    }
  }
`;

export const SET_WORKSPACE = gql`
  mutation SetWorkspace(
    $id: ID
    $title: String
    $project: ID
    $folder: ID
    $description: String
    $cover: String
  ) {
    setWorkspace(
      id: $id
      title: $title
      project: $project
      folder: $folder
      description: $description
      cover: $cover
    ) { ${DOCUMENT_SELECTION} }
  }
`;

export const UPDATE_WALL = gql`
  mutation UpdateWall(
    $wall: ID!
    $description: String
    $cover: String
    $title: String
    $emoji: String
    $shared: Boolean
    $folder: ID
    $project: ID
  ) {
    updateWall(
      wall: $wall
      description: $description
      cover: $cover
      title: $title
      emoji: $emoji
      shared: $shared
      folder: $folder
      project: $project
    ) { ${DOCUMENT_SELECTION} }
  }
`;

export const DUPLICATE_WORKSPACE = gql`
  mutation DuplicateWorkspace($id: ID!) {
    duplicateWorkspace(id: $id) { ${DOCUMENT_SELECTION} }
  }
`;

export const DEL_WORKSPACE = gql`
  mutation DelWorkspace($wall: ID!) {
    delWorkspace(wall: $wall) {
      id
    }
  }
`;

/** `document` is a document's or a task's id; newest first, without content. */
export const GET_DOCUMENT_VERSIONS = gql`
  query GetDocumentVersions($document: ID!) {
    getDocumentVersions(document: $document) { ${VERSION_SELECTION} }
  }
`;

export const GET_DOCUMENT_VERSION = gql`
  query GetDocumentVersion($id: ID!) {
    getDocumentVersion(id: $id) {
      id
      content
    }
  }
`;

export const SET_DOCUMENT_VERSION = gql`
  mutation SetDocumentVersion($document: ID!, $content: String!, $kind: String) {
    setDocumentVersion(document: $document, content: $content, kind: $kind) { ${VERSION_SELECTION} }
  }
`;

export const GET_RECENT_ACTIVITY = gql`
  query GetRecentActivity($project: ID) {
    getRecentActivity(project: $project) {
      docs { ${DOCUMENT_SELECTION} }
      files { ${FILE_SELECTION} }
    }
  }
`;

export const SUB_DOC = gql`
  subscription SubDoc($team: ID!) {
    subDoc(team: $team) { ${DOCUMENT_SELECTION} }
  }
`;
