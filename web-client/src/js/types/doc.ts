import type { File, FolderType } from './file';
import type { Project } from './space';
import type { Task } from './task';
import type { User } from './user';
import type { DocumentVersionKind } from './enums';
import type { DateTime, ID, Maybe, RichText } from './scalars';

/** A document (GraphQL type `Wall`). */
export interface WallType {
  __typename?: 'Wall';
  /** Client id on create. */
  id: ID;
  title?: Maybe<string>;
  /** Null clears it. */
  emoji?: Maybe<string>;
  /** Null clears it. */
  cover?: Maybe<string>;
  /** Publicly shared. */
  shared?: Maybe<boolean>;
  description?: Maybe<RichText>;
  preview?: Maybe<string>;
  /** Null for a top-level document of its space. */
  folder?: Maybe<FolderType>;
  project?: Maybe<Project>;
  task?: Maybe<Task>;
  author?: Maybe<User>;
  /** Users currently editing. */
  live?: Maybe<User[]>;
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
  deletedAt?: Maybe<DateTime>;
}

export type Wall = WallType;

/** A publicly shared document as anyone may read it. */
export interface SharedWall {
  __typename?: 'SharedWall';
  title?: Maybe<string>;
  cover?: Maybe<string>;
  emoji?: Maybe<string>;
  shared?: Maybe<boolean>;
  description?: Maybe<RichText>;
}

/** A saved version of a collaborative document or task description. */
export interface DocumentVersionType {
  __typename?: 'DocumentVersionType';
  id: ID;
  createdAt?: Maybe<DateTime>;
  kind?: Maybe<DocumentVersionKind>;
  authors?: Array<Pick<User, 'id' | 'firstname' | 'lastname' | 'profileImg' | '__typename'>>;
  /** Fetched one version at a time. */
  content?: Maybe<string>;
}

export interface RecentActivity {
  __typename?: 'RecentActivity';
  docs?: WallType[];
  files?: File[];
}
