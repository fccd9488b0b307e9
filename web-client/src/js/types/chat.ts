import type { File } from './file';
import type { Meetingroom } from './meeting';
import type { Project } from './space';
import type { Task } from './task';
import type { User } from './user';
import type { ChatKind, MessageType } from './enums';
import type { DateTime, ID, Maybe, RichText } from './scalars';

/** A private conversation. */
export interface Privat {
  __typename?: 'Privat';
  id: ID;
  /** The name shown for the conversation. */
  name?: Maybe<string>;
  logo?: Maybe<string>;
  users?: User[];
  unread?: Maybe<number>;
  lastMessage?: Maybe<DateTime>;
  updated?: Maybe<DateTime>;
}

/** A mention range; `start` and `end` are offsets in the message's plain text, end exclusive. */
export interface Entity {
  __typename?: 'Entity';
  id: ID;
  /** `user` for a person, other kinds for records. */
  type?: Maybe<string>;
  idMention?: Maybe<ID>;
  /** Shown text without its sign. */
  label?: Maybe<string>;
  start?: Maybe<number>;
  end?: Maybe<number>;
}

export interface Reaction {
  __typename?: 'Reaction';
  id: ID;
  emoji?: Maybe<string>;
  user?: Maybe<User>;
  message?: Maybe<Message>;
  /** The reacted message's id, where the client keeps it apart. */
  messageId?: Maybe<ID>;
  createdAt?: Maybe<DateTime>;
}

/** One chat message; it belongs to exactly one chat. */
export interface Message {
  __typename?: 'Message';
  /** Server id; `temp-` and the time while optimistic; a client id when it carries an upload. */
  id: ID;
  /** Rich text (plain text in older messages). */
  body?: Maybe<RichText>;
  type?: Maybe<MessageType | string>;
  author?: Maybe<User>;
  /** Attachment of a `file` or `recording` message. */
  file?: Maybe<File>;
  privat?: Maybe<Privat>;
  project?: Maybe<Project>;
  task?: Maybe<Task>;
  meetingroom?: Maybe<Meetingroom>;
  entities?: Entity[];
  reactions?: Reaction[];
  /** The message this one replies to. */
  parent?: Maybe<Message>;
  replies?: Message[];
  /** Sent when creating a reply. */
  parentId?: Maybe<ID>;
  /** Optimistic records only: true for a message being deleted. */
  deleted?: boolean;
  createdAt?: Maybe<DateTime>;
}

/** One row of a chat list. */
export interface ChatItemType {
  id: ID;
  name?: Maybe<string>;
  logo?: Maybe<string>;
  color?: Maybe<string>;
  type: ChatKind;
  created?: Maybe<DateTime>;
  update?: Maybe<DateTime>;
  unread?: Maybe<number>;
  lastMessage?: Maybe<DateTime>;
  project?: Maybe<Pick<Project, 'id' | 'name' | 'isPersonal' | 'logo' | 'color' | 'users'>>;
  isPersonal?: Maybe<boolean>;
  nameProject?: Maybe<string>;
  /** The row stands for a record the server has not confirmed yet. */
  isOptimistic?: boolean;
  /** An assistant conversation without messages, kept out of chat lists. */
  isEmpty?: boolean;
}

/** The chat scope of the current route (ids). */
export interface ChatValues {
  project?: ID;
  privat?: ID;
  task?: ID;
  meetingroom?: ID;
  folder?: ID;
  ai?: ID;
  recent?: ID;
}

/** Header data of an open chat. */
export interface ChatInfoType {
  id: ID;
  logo?: Maybe<string>;
  color?: Maybe<string>;
  letter?: Maybe<string>;
  name?: Maybe<string>;
  updated?: Maybe<DateTime>;
  privat?: Maybe<Privat>;
  project?: Maybe<Project>;
  task?: Maybe<Task>;
}
