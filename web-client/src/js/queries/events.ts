import { gql } from '@apollo/client';
import { CALENDAR_ACCOUNT_SELECTION, CALENDAR_SELECTION, EVENT_SELECTION } from './selections';

// Calendar: workspace events (series; occurrences are expanded by the client),
// task deadlines and synchronised outside calendars.

export const GET_EVENTS = gql`
  query GetEvents($limit: Int, $offset: Int, $startDate: DateTime, $endDate: DateTime) {
    getEvents(limit: $limit, offset: $offset, startDate: $startDate, endDate: $endDate) { ${EVENT_SELECTION} }
  }
`;

/** By `id`, or by the meeting room (`meet`) of a meeting. */
export const GET_EVENT = gql`
  query GetEvent($id: ID, $meet: ID) {
    getEvent(id: $id, meet: $meet) { ${EVENT_SELECTION} }
  }
`;

export const SET_EVENT = gql`
  mutation SetEvent(
    $id: ID
    $title: String!
    $description: String!
    $startDate: DateTime!
    $endDate: DateTime!
    $type: String!
    $recurring: String!
    $invited: [ID]
    $guests: [String]
    $meeting: ID
  ) {
    setEvent(
      id: $id
      title: $title
      description: $description
      startDate: $startDate
      endDate: $endDate
      type: $type
      recurring: $recurring
      invited: $invited
      guests: $guests
      meeting: $meeting
    ) { ${EVENT_SELECTION} }
  }
`;

/** Sent under the lower-case operation name `ediEvent`, as the server expects. */
export const EDI_EVENT = gql`
  mutation ediEvent(
    $id: ID!
    $title: String
    $description: String
    $startDate: DateTime
    $endDate: DateTime
    $type: String
    $recurring: String
    $invited: [ID]
    $accepted: [ID]
    $rejected: [ID]
    $guests: [String]
    $meeting: ID
  ) {
    ediEvent(
      id: $id
      title: $title
      description: $description
      startDate: $startDate
      endDate: $endDate
      type: $type
      recurring: $recurring
      invited: $invited
      accepted: $accepted
      rejected: $rejected
      guests: $guests
      meeting: $meeting
    ) { ${EVENT_SELECTION} }
  }
`;

export const DEL_EVENT = gql`
  mutation DelEvent($id: ID!) {
    delEvent(id: $id) {
      id
    }
  }
`;

export const SUB_EVENT = gql`
  subscription SubEvent {
    subEvent { ${EVENT_SELECTION} }
  }
`;

/** Events of the user's synchronised outside calendars. */
export const GET_EVENTS_CALENDAR = gql`
  query GetEventsCalendar {
    getEventsCalendar {
      title
      description
      start
      end
      location
      calendar
    }
  }
`;

/** Deadlines of the user's tasks: `calendar` "tasks", the task's id in `location`. */
export const GET_EVENTS_TASKS = gql`
  query GetEventsTasks {
    getEventsTasks {
      title
      description
      start
      end
      location
      calendar
      project { id }
    }
  }
`;

export const GET_CALENDARS = gql`
  query GetCalendars {
    getCalendars { ${CALENDAR_SELECTION} }
  }
`;

export const SELECT_CALENDAR = gql`
  mutation SelectCalendar($googleid: String!, $selected: Boolean!) {
    selectCalendar(googleid: $googleid, selected: $selected) { ${CALENDAR_SELECTION} }
  }
`;

export const GET_CALENDAR_ACCOUNTS = gql`
  query GetCalendarAccounts {
    getCalendarAccounts { ${CALENDAR_ACCOUNT_SELECTION} }
  }
`;

export const SYNC_FEATURE_CALENDAR = gql`
  mutation SyncFeatureCalendar($sync: ID, $feature: String!, $active: Boolean!) {
    syncFeatureCalendar(sync: $sync, feature: $feature, active: $active) { ${CALENDAR_ACCOUNT_SELECTION} }
  }
`;

export const REMOVE_CALENDAR_ACCOUNT = gql`
  mutation RemoveCalendarAccount($account: ID!) {
    removeCalendarAccount(account: $account) {
      id
      email
      picture
    }
  }
`;
