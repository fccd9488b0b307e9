import { gql } from '@apollo/client';

// Fragments read from the record cache only (readFragment / useFragment);
// they are never sent to the server.

/** What the follow switch of a task needs. */
export const TASK_FOLLOW_FIELDS = gql`
  fragment TaskFollowFields on Task {
    id
    users { id }
    followers { id }
    project { id }
  }
`;

/** The message being replied to. */
export const PARENT_MESSAGE = gql`
  fragment ParentMessage on Message {
    id
    author { id firstname lastname }
  }
`;
