import { gql } from '@apollo/client';

// Sign-in, sign-up, verification and session upkeep. The session itself lives
// in cookies the server sets; the token in these answers only serves the
// mobile hand-over.

export const LOGIN = gql`
  mutation Login($email: String!, $password: String, $project: ID) {
    login(email: $email, password: $password, project: $project) {
      token
      user { team { url } }
    }
  }
`;

export const LOGIN_GOOGLE = gql`
  mutation LoginGoogle($token: String!, $project: ID, $invited: ID, $updated: ID) {
    loginGoogle(token: $token, project: $project, invited: $invited, updated: $updated) {
      token
      user { id team { url } }
      isNew
    }
  }
`;

export const LOGIN_APPLE = gql`
  mutation LoginApple($token: String!, $project: ID, $invited: ID, $updated: ID) {
    loginApple(token: $token, project: $project, invited: $invited, updated: $updated) {
      token
      user { id firstname lastname email team { url } }
      isNew
    }
  }
`;

export const SET_USER_BASIC = gql`
  mutation SetUserBasic(
    $google: String
    $login: String
    $firstname: String
    $lastname: String
    $email: String
    $password: String
    $profileImg: String
    $project: ID
    $invited: ID
  ) {
    setUserBasic(
      google: $google
      login: $login
      firstname: $firstname
      lastname: $lastname
      email: $email
      password: $password
      profileImg: $profileImg
      project: $project
      invited: $invited
    ) {
      token
      user { id firstname lastname email }
    }
  }
`;

export const EDI_USER_BASIC = gql`
  mutation EdiUserBasic(
    $id: ID!
    $firstname: String!
    $lastname: String!
    $email: String!
    $password: String!
    $profileImg: String
  ) {
    ediUserBasic(
      id: $id
      firstname: $firstname
      lastname: $lastname
      email: $email
      password: $password
      profileImg: $profileImg
    ) {
      token
      user { id }
    }
  }
`;

export const UPDATE_PASSWORD = gql`
  mutation UpdatePassword($email: String!, $password: String!, $token: String!) {
    updatePassword(email: $email, password: $password, token: $token) {
      token
      user { id }
    }
  }
`;

export const FORGOT_PASSWORD = gql`
  mutation ForgotPassword($email: String!) {
    forgotPassword(email: $email)
  }
`;

export const VERIFY_ACCOUNT = gql`
  query VerifyAccount($email: String!, $token: String!) {
    verifyAccount(email: $email, token: $token) {
      token
      user { id }
    }
  }
`;

export const VERIFY_ACCOUNT_CODE = gql`
  query VerifyAccountCode($email: String!, $code: String!) {
    verifyAccountCode(email: $email, code: $code) {
      token
      user { id }
    }
  }
`;

export const RESEND_EMAIL = gql`
  mutation ResendEmail($email: String!) {
    resendEmail(email: $email)
  }
`;

/** A query, although its name says otherwise; the name is what the server sees. */
export const CHECK_EMAIL = gql`
  query CheckEmailMutation($email: String!) {
    checkEmail(email: $email)
  }
`;

export const REFRESH_TOKEN = gql`
  mutation RefreshToken {
    refreshToken {
      token
    }
  }
`;

export const LOGOUT = gql`
  mutation Logout {
    logout
  }
`;

/** Registers the browser's push-messaging token. */
export const SET_IDBROWSER = gql`
  mutation SetIdbrowser($token: String) {
    setIdbrowser(token: $token)
  }
`;

export const REMOVE_ACCOUNT = gql`
  mutation RemoveAccount {
    removeAccount
  }
`;

export const GET_USER_BASIC = gql`
  query GetUserBasic($id: ID!) {
    getUserBasic(id: $id) {
      id
      email
    }
  }
`;
