import { gql } from '@apollo/client';

/**
 * Completes an account created for the person in advance. Unlike the catalogue's form it carries
 * the single-use token of the invitation link, so knowing a user id alone cannot take over the
 * account.
 */
export const EDI_USER_BASIC_WITH_TOKEN = gql`
  mutation EdiUserBasic(
    $id: ID!
    $firstname: String!
    $lastname: String!
    $email: String!
    $password: String!
    $token: String!
  ) {
    ediUserBasic(id: $id, firstname: $firstname, lastname: $lastname, email: $email, password: $password, token: $token) {
      token
      user { id }
    }
  }
`;
