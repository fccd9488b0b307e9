import type { Meetingroom } from './meeting';
import type { Project } from './space';
import type { User } from './user';
import type { CalendarAccountType, CalendarFeature, EventKind, EventRecurrence } from './enums';
import type { DateTime, ID, Maybe } from './scalars';

/** A calendar event or meeting (GraphQL type `Event`): a series when it repeats. */
export interface EventType {
  __typename?: 'Event';
  /** Client id on create. */
  id: ID;
  title?: Maybe<string>;
  description?: Maybe<string>;
  startDate?: Maybe<DateTime>;
  endDate?: Maybe<DateTime>;
  type?: Maybe<EventKind | string>;
  recurring?: Maybe<EventRecurrence | string>;
  /** The meeting room of a meeting. */
  meet?: Maybe<Meetingroom>;
  author?: Maybe<User>;
  usersInvited?: User[];
  usersAccepted?: User[];
  usersRejected?: User[];
  /** E-mail addresses of outside guests. */
  guests?: Maybe<string[]>;
  location?: Maybe<string>;
  project?: Maybe<Project>;
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
  deletedAt?: Maybe<DateTime>;

  // An occurrence of a repeating series, expanded by the client, also carries:
  /** The series' own dates. */
  baseStartDate?: DateTime;
  baseEndDate?: DateTime;
  /** Exactly one marker: daily and weekday series' ordinal, or the week or month. */
  day?: number;
  week?: number;
  month?: number;
  start?: DateTime;
  end?: DateTime;
}

/** A calendar row that is not an event: an outside calendar's event or a task deadline. */
export interface EventCalendar {
  __typename?: 'EventCalendar';
  title?: Maybe<string>;
  description?: Maybe<string>;
  start?: Maybe<DateTime>;
  end?: Maybe<DateTime>;
  /** For a task deadline, the task's id. */
  location?: Maybe<string>;
  /** The calendar it comes from; "tasks" for a task deadline. */
  calendar?: Maybe<string>;
  project?: Maybe<Project>;
  recurring?: Maybe<string>;
}

/** An outside calendar of a connected account. */
export interface Calendar {
  __typename?: 'Calendar';
  id: ID;
  /** The account the calendar belongs to. */
  synced?: Maybe<CalendarAccount>;
  /** Shown in the calendar. */
  selected?: Maybe<boolean>;
  googleid?: Maybe<string>;
  summary?: Maybe<string>;
  description?: Maybe<string>;
  backgroundColor?: Maybe<string>;
}

export interface CalendarAccount {
  __typename?: 'CalendarAccount';
  id: ID;
  type?: Maybe<CalendarAccountType>;
  email?: Maybe<string>;
  picture?: Maybe<string>;
  feature?: Maybe<CalendarFeature>;
  active?: Maybe<boolean>;
}
