import type { Task } from './task';
import type { User } from './user';
import type { DateTime, ID, Maybe } from './scalars';

/** A space. */
export interface Project {
  __typename?: 'Project';
  id: ID;
  name?: Maybe<string>;
  description?: Maybe<string>;
  /** Marks the current user's personal space. */
  isPersonal?: Maybe<boolean>;
  /** Empty to show the first letter on `color`. */
  logo?: Maybe<string>;
  color?: Maybe<string>;
  /** Order in the sidebar; 0 means never placed. */
  position?: Maybe<number>;
  /** Short upper-case key used by the GitHub integration. */
  key?: Maybe<string>;
  /** Members; `isAuth` false marks an invited member who has not joined. */
  users?: User[];
  unread?: Maybe<number>;
  lastMessage?: Maybe<DateTime>;
  updated?: Maybe<DateTime>;
  createdAt?: Maybe<DateTime>;
  deletedAt?: Maybe<DateTime>;
}

/** A space as the invitation page reads it before a session exists. */
export interface ProjectBasic {
  __typename?: 'ProjectBasic';
  id: ID;
  name?: Maybe<string>;
  logo?: Maybe<string>;
  color?: Maybe<string>;
}

/** One state of a space's task board (GraphQL type `StateProject`). */
export interface StateType {
  __typename?: 'StateProject';
  id: ID;
  /** The state's name as shown. */
  value?: Maybe<string>;
  /** Column order, 1-based and dense after a reorder. */
  position?: Maybe<number>;
  /** State icon code (see `decodeStateIcon`). */
  icon?: Maybe<number>;
}

export type StateProject = StateType;

/**
 * A board column the client builds (due-date and assignee columns): shaped
 * like a state row, never sent to the server.
 */
export interface BoardColumn extends StateType {
  date?: Maybe<DateTime>;
  users?: User[];
  /** Assignee ids of the column. */
  ids?: ID[];
  tasks?: Task[];
  /** Number of tasks before filtering. */
  nTasks?: number;
  /** A placeholder column. */
  empty?: boolean;
}

/** A tag of a space, or a list when `isSprint` is true. */
export interface Tag {
  __typename?: 'Tag';
  id: ID;
  name?: Maybe<string>;
  color?: Maybe<string>;
  isSprint?: Maybe<boolean>;
  project?: Maybe<Project>;
  tasks?: Maybe<Task[]>;
  deletedAt?: Maybe<DateTime>;
}
