import { gql } from '@apollo/client';
import { USER_SELECTION } from './selections';

/** The signed-in user. */
export const GET_USER = gql`
  query GetUser {
    getUser { ${USER_SELECTION} }
  }
`;

export const GET_USERS = gql`
  query GetUsers($project: ID, $task: ID, $auth: Boolean) {
    getUsers(project: $project, task: $task, auth: $auth) {
      id
      firstname
      lastname
      profileImg
      email
      isAuth
    }
  }
`;

export const EDI_USER = gql`
  mutation EdiUser(
    $id: ID!
    $resume: FileInput
    $currency: String
    $rate: Int
    $firstname: String
    $lastname: String
    $description: String
    $email: String
    $password: String
    $profileImg: String
    $role: String
    $project: ID
    $theme: String
    $onboardingChecklist: OnboardingChecklistInput
  ) {
    ediUser(
      id: $id
      resume: $resume
      currency: $currency
      rate: $rate
      firstname: $firstname
      lastname: $lastname
      description: $description
      email: $email
      password: $password
      profileImg: $profileImg
      role: $role
      project: $project
      theme: $theme
      onboardingChecklist: $onboardingChecklist
    ) { ${USER_SELECTION} }
  }
`;

export const EDI_USER_LANGUAGE = gql`
  mutation EdiUserLanguage($id: ID!, $language: String, $type: String) {
    ediUserLanguage(id: $id, language: $language, type: $type) {
      id
    }
  }
`;

export const SET_SETTING = gql`
  mutation SetSetting($id: ID, $name: String!, $active: Boolean!, $type: String) {
    setSetting(id: $id, name: $name, active: $active, type: $type) {
      id
      name
      active
    }
  }
`;

export const SUB_USER = gql`
  subscription SubUser($team: ID!) {
    subUser(team: $team) { ${USER_SELECTION} }
  }
`;
