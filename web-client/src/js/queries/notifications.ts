import { gql } from '@apollo/client';
import { NOTIFICATION_SELECTION } from './selections';

/** `after` is the number of notifications already loaded. */
export const GET_NOTIFICATIONS = gql`
  query GetNotifications($project: ID, $first: Int, $after: Int) {
    getNotifications(project: $project, first: $first, after: $after) { ${NOTIFICATION_SELECTION} }
  }
`;

export const SUB_NOTIFICATION = gql`
  subscription SubNotification {
    subNotification { ${NOTIFICATION_SELECTION} }
  }
`;

export const READ_NOTIFICATIONS = gql`
  mutation ReadNotifications {
    readNotifications
  }
`;

export const MARK_NOTIFICATION = gql`
  mutation MarkNotification($notification: ID) {
    markNotification(notification: $notification) { ${NOTIFICATION_SELECTION} }
  }
`;
