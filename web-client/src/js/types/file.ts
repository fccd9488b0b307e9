import type { Privat } from './chat';
import type { WallType } from './doc';
import type { Meetingroom } from './meeting';
import type { Project } from './space';
import type { Task } from './task';
import type { User } from './user';
import type { FileCategory, FolderKind } from './enums';
import type { DateTime, ID, Maybe } from './scalars';

/**
 * A stored file. Named after its GraphQL type; it shadows the DOM `File`
 * where imported, so modules that need both import this one as `FileRecord`.
 */
export interface File {
  __typename?: 'File';
  id: ID;
  name?: Maybe<string>;
  /** MIME type. */
  type?: Maybe<string>;
  /** Bytes. */
  size?: Maybe<number>;
  url?: Maybe<string>;
  /** Storage path of the original. */
  location?: Maybe<string>;
  /** Upload code (a UUID) naming the stored object. */
  code?: Maybe<string>;
  /** Thumbnail: a storage path, a data address, or (old files) the original's address. */
  base64?: Maybe<string>;
  /** Seconds, for audio and video. */
  duration?: Maybe<number>;
  category?: Maybe<FileCategory | string>;
  shared?: Maybe<boolean>;
  folder?: Maybe<FolderType>;
  project?: Maybe<Project>;
  privat?: Maybe<Privat>;
  task?: Maybe<Task>;
  meetingroom?: Maybe<Meetingroom>;
  author?: Maybe<User>;
  /** Meeting report of a recording. */
  report?: Maybe<string>;
  transcription?: Maybe<string>;
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
  deletedAt?: Maybe<DateTime>;
}

export type FileRecord = File;

/** A file while it uploads. */
export interface ExtendedFile extends File {
  /** 0 to 100. */
  progress?: number;
  gif?: boolean;
  available?: boolean;
}

/** A folder (GraphQL type `Folder`). */
export interface FolderType {
  __typename?: 'Folder';
  id: ID;
  name?: Maybe<string>;
  /** Which browser the folder belongs to. */
  type?: Maybe<FolderKind>;
  /** Parent; null for a root folder of its space. */
  upfolder?: Maybe<FolderType>;
  project?: Maybe<Project>;
  /** Depth. */
  level?: Maybe<number>;
  /** The task the folder was made for. */
  task?: Maybe<Task>;
  author?: Maybe<User>;
  downfolders?: Maybe<FolderType[]>;
  files?: Maybe<File[]>;
  walls?: Maybe<WallType[]>;
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
  deletedAt?: Maybe<DateTime>;
}

export type Folder = FolderType;

/** Signed PUT addresses for one object and its `_preview` thumbnail. */
export interface SignedUploadUrls {
  __typename?: 'SignedUploadUrls';
  original: string;
  thumbnail?: Maybe<string>;
}

/** A public copy of an image (covers). */
export interface PublicFile {
  __typename?: 'PublicFile';
  url?: Maybe<string>;
  path?: Maybe<string>;
  mimeType?: Maybe<string>;
  size?: Maybe<number>;
}

/** A picture suggested for covers. */
export interface Pic {
  __typename?: 'Pic';
  img?: Maybe<string>;
  name?: Maybe<string>;
}
