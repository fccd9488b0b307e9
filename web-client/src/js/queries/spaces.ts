import { gql } from '@apollo/client';
import { SPACE_SELECTION, STATE_SELECTION } from './selections';

// Spaces and the states (board columns) of each space.

export const GET_PROJECTS = gql`
  query GetProjects {
    getProjects { ${SPACE_SELECTION} }
  }
`;

/** Name and picture of a space, for the invitation page before sign-in. */
export const GET_PROJECT_BASIC = gql`
  query GetProjectBasic($id: ID!) {
    getProjectBasic(id: $id) {
      id
      name
      logo
      color
    }
  }
`;

export const SET_PROJECT = gql`
  mutation SetProject(
    $name: String!
    $description: String
    $users: [ID!]
    $newusers: [Employee]
    $logo: String
    $color: String
    $type: String
  ) {
    setProject(
      name: $name
      description: $description
      users: $users
      newusers: $newusers
      logo: $logo
      color: $color
      type: $type
    ) { ${SPACE_SELECTION} }
  }
`;

export const EDI_PROJECT = gql`
  mutation EdiProject(
    $id: ID!
    $name: String
    $description: String
    $logo: String
    $newusers: [Employee]
    $users: [ID]
    $type: String
  ) {
    ediProject(
      id: $id
      name: $name
      description: $description
      logo: $logo
      newusers: $newusers
      users: $users
      type: $type
    ) { ${SPACE_SELECTION} }
  }
`;

export const EDI_PROJECT_BASIC = gql`
  mutation EdiProjectBasic(
    $id: ID!
    $name: String
    $logo: String
    $employees: [Employee]
    $color: String
  ) {
    ediProjectBasic(id: $id, name: $name, logo: $logo, employees: $employees, color: $color) {
      id
    }
  }
`;

/** The user leaves the space. */
export const DEL_PROJECT = gql`
  mutation DelProject($project: ID!) {
    delProject(project: $project) {
      id
    }
  }
`;

export const JOIN_PROJECT = gql`
  mutation JoinProject($project: ID!) {
    joinProject(project: $project) {
      id
    }
  }
`;

export const SET_PERMISSION = gql`
  mutation SetPermission($user: ID, $project: ID, $permission: String) {
    setPermission(user: $user, project: $project, permission: $permission) { ${SPACE_SELECTION} }
  }
`;

export const UPDATE_SPACE_POSITION = gql`
  mutation UpdateSpacePosition($project: ID!, $position: Float!) {
    updateSpacePosition(project: $project, position: $position)
  }
`;

export const SUB_PROJECT = gql`
  subscription SubProject {
    subProject { ${SPACE_SELECTION} }
  }
`;

export const GET_STATES_PROJECT = gql`
  query GetStatesProject($project: ID) {
    getStatesProject(project: $project) { ${STATE_SELECTION} }
  }
`;

export const CREATE_STATE = gql`
  mutation CreateState($project: ID, $position: Int, $value: String) {
    createState(project: $project, position: $position, value: $value) { ${STATE_SELECTION} }
  }
`;

export const UPDATE_STATE = gql`
  mutation UpdateState($state: ID!, $position: Int, $icon: Int, $value: String) {
    updateState(state: $state, position: $position, icon: $icon, value: $value) { ${STATE_SELECTION} }
  }
`;

export const DELETE_STATE = gql`
  mutation DeleteState($state: ID!) {
    deleteState(state: $state) { ${STATE_SELECTION} }
  }
`;

/** Reorders columns: each id takes the position at the same index. */
export const UPDATE_STATES = gql`
  mutation UpdateStates($ids: [ID], $positions: [Int]) {
    updateStates(ids: $ids, positions: $positions)
  }
`;

/** States of the spaces the user sees, as other members change them; a deleted state carries `deletedAt`. */
export const SUB_STATE_PROJECT = gql`
  subscription SubStateProject {
    subStateProject {
      ${STATE_SELECTION}
      project { id }
      deletedAt
    }
  }
`;
