import { gql } from '@apollo/client';
import { CONVERSATION_SELECTION } from './selections';

// Private conversations and the read marker shared by every chat.

export const GET_PRIVATS = gql`
  query GetPrivats {
    getPrivats { ${CONVERSATION_SELECTION} }
  }
`;

/** Opens (or reuses) a conversation with a member (`id`) or invites a person (`email`). */
export const SET_PRIVAT = gql`
  mutation SetPrivat($text: String, $email: String, $id: ID) {
    setPrivat(text: $text, email: $email, id: $id) { ${CONVERSATION_SELECTION} }
  }
`;

export const REMOVE_PRIVAT = gql`
  mutation RemovePrivat($privat: ID!) {
    removePrivat(privat: $privat) {
      id
    }
  }
`;

export const SUB_PRIVAT = gql`
  subscription SubPrivat {
    subPrivat { ${CONVERSATION_SELECTION} }
  }
`;

/** Marks one chat read; pass exactly one of the chat ids. */
export const LAST_VIEWED = gql`
  mutation LastViewed($project: ID, $task: ID, $privat: ID, $meetingroom: ID) {
    lastViewed(project: $project, task: $task, privat: $privat, meetingroom: $meetingroom)
  }
`;
