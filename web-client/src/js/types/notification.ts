import type { Privat } from './chat';
import type { WallType } from './doc';
import type { EventType } from './event';
import type { File } from './file';
import type { Meetingroom } from './meeting';
import type { Project } from './space';
import type { Task } from './task';
import type { User } from './user';
import type { DateTime, ID, Maybe } from './scalars';

/**
 * An in-app notification. Named after its GraphQL type; it shadows the DOM
 * `Notification` where imported, so page-notification code imports this one
 * as `NotificationRecord`.
 */
export interface Notification {
  __typename?: 'Notification';
  id: ID;
  /** Its beginning selects what the notification opens (`NOTIFICATION_TARGETS`). */
  type?: Maybe<string>;
  description?: Maybe<string>;
  read?: Maybe<boolean>;
  /** Flagged by the user. */
  marked?: Maybe<boolean>;
  author?: Maybe<User>;
  project?: Maybe<Project>;
  privat?: Maybe<Privat>;
  meetingroom?: Maybe<Meetingroom>;
  task?: Maybe<Task>;
  file?: Maybe<File>;
  doc?: Maybe<WallType>;
  event?: Maybe<EventType>;
  createdAt?: Maybe<DateTime>;
}

export type NotificationRecord = Notification;
