import { gql } from '@apollo/client';
import { MESSAGE_SELECTION, REACTION_SELECTION } from './selections';

/** Newest first; `first` is the number of newest messages to pass over. */
export const GET_MESSAGES = gql`
  query GetMessages(
    $project: ID
    $invitation: ID
    $meetingroom: ID
    $task: ID
    $privat: ID
    $first: Int
  ) {
    getMessages(
      project: $project
      invitation: $invitation
      meetingroom: $meetingroom
      task: $task
      privat: $privat
      first: $first
    ) { ${MESSAGE_SELECTION} }
  }
`;

export const SET_MESSAGE = gql`
  mutation SetMessage(
    $id: ID
    $body: String
    $project: ID
    $meetingroom: ID
    $privat: ID
    $task: ID
    $type: String
    $file: ID
    $entities: [EntityInput]
    $parentId: ID
  ) {
    setMessage(
      id: $id
      body: $body
      project: $project
      meetingroom: $meetingroom
      privat: $privat
      task: $task
      type: $type
      file: $file
      entities: $entities
      parentId: $parentId
    ) { ${MESSAGE_SELECTION} }
  }
`;

export const EDI_MESSAGE = gql`
  mutation EdiMessage($id: ID!, $body: String, $entities: [EntityInput]) {
    ediMessage(id: $id, body: $body, entities: $entities) { ${MESSAGE_SELECTION} }
  }
`;

export const DEL_MESSAGE = gql`
  mutation DelMessage($id: ID!) {
    delMessage(id: $id) { ${MESSAGE_SELECTION} }
  }
`;

export const SUB_MESSAGE = gql`
  subscription SubMessage {
    subMessage { ${MESSAGE_SELECTION} }
  }
`;

export const SET_REACTION = gql`
  mutation SetReaction($messageId: ID!, $emoji: String!) {
    setReaction(messageId: $messageId, emoji: $emoji) {
      id
      emoji
      user { id }
    }
  }
`;

export const DEL_REACTION = gql`
  mutation DelReaction($id: ID!) {
    delReaction(id: $id) {
      id
    }
  }
`;

export const SUB_REACTION = gql`
  subscription SubReaction {
    subReaction { ${REACTION_SELECTION} }
  }
`;
