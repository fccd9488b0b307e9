import type { Message } from './chat';
import type { File } from './file';
import type { Project, StateType, Tag } from './space';
import type { User } from './user';
import type { Priority, TaskRecurrence, GithubLinkType } from './enums';
import type { DateTime, ID, JSONValue, Maybe, RichText } from './scalars';

/** An estimate split into calendar units (a day is 24 hours, a week 7 days). */
export interface Length {
  __typename?: 'Length';
  minutes?: Maybe<number>;
  hours?: Maybe<number>;
  days?: Maybe<number>;
  weeks?: Maybe<number>;
}

/** A time entry of a task. */
export interface TrackingTime {
  __typename?: 'TrackingTime';
  /** Client id (`generateCuid`). */
  id: ID;
  /** Seconds. */
  duration?: Maybe<number>;
  startTime?: Maybe<DateTime>;
  description?: Maybe<string>;
  user?: Maybe<User>;
  createdAt?: Maybe<DateTime>;
}

export type TimeEntry = TrackingTime;

/** A resource attached to a task. */
export interface GithubLink {
  __typename?: 'GithubLink';
  id: ID;
  type?: Maybe<GithubLinkType>;
  githubId?: Maybe<string>;
  number?: Maybe<number>;
  title?: Maybe<string>;
  url?: Maybe<string>;
  branch?: Maybe<string>;
  /** The pull request's state as GitHub reports it. */
  state?: Maybe<string>;
  metadata?: Maybe<JSONValue>;
  createdAt?: Maybe<DateTime>;
}

/** A task; subtasks and template tasks are tasks too. */
export interface Task {
  __typename?: 'Task';
  /** Client id on create (`generateCuid`). */
  id: ID;
  /** Sequence code within the space; "N" while only optimistic. */
  idCode?: Maybe<string>;
  name?: Maybe<string>;
  /** First two characters of the name. */
  letter?: Maybe<string>;
  description?: Maybe<RichText>;
  /** Collaborative state of the description, as base64 text on the wire. */
  yjsState?: Maybe<string>;
  preview?: Maybe<string>;
  color?: Maybe<string>;
  logo?: Maybe<string>;
  /** An empty cover removes the cover. */
  cover?: Maybe<string>;
  project?: Maybe<Project>;
  /** Without a state the task is never shown on a board or list. */
  stateProject?: Maybe<StateType>;
  /** Older state field kept in optimistic records. */
  state?: Maybe<StateType>;
  /** The list the task is in. */
  sprint?: Maybe<Tag>;
  tags?: Tag[];
  /** Assignees. */
  users?: User[];
  /** Assignees always follow. */
  followers?: User[];
  author?: Maybe<User>;
  priority?: Maybe<Priority>;
  deadline?: Maybe<DateTime>;
  length?: Maybe<Length>;
  positionSection?: Maybe<number>;
  positionDuedate?: Maybe<number>;
  positionAsignee?: Maybe<number>;
  /** Order among the subtasks of its parent. */
  userPosition?: Maybe<number>;
  parentTask?: Maybe<Task>;
  subtasks?: Maybe<Task[]>;
  files?: File[];
  messages?: Maybe<Message[]>;
  recurrentFrequency?: Maybe<TaskRecurrence>;
  /** Repeat interval, at least 1. */
  recurrentAmount?: Maybe<number>;
  completedAt?: Maybe<DateTime>;
  trackingTimes?: Maybe<TrackingTime[]>;
  /** The same list as `trackingTimes`. */
  timeEntries?: Maybe<TrackingTime[]>;
  /** Seconds; kept by the client as the sum of the entries' durations. */
  totalTrackedTime?: Maybe<number>;
  githubLinks?: Maybe<GithubLink[]>;
  /** A template task never appears on boards, lists or the calendar. */
  isTemplate?: Maybe<boolean>;
  unread?: Maybe<number>;
  lastMessage?: Maybe<DateTime>;
  updated?: Maybe<DateTime>;
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
  deletedAt?: Maybe<DateTime>;
}

/** Answer of the task report query. */
export interface Stats {
  __typename?: 'Stats';
  teamTasks?: Task[];
}
