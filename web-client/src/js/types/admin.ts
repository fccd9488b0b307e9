import type { Project } from './space';
import type { DeletedItemType } from './enums';
import type { DateTime, ID, Maybe } from './scalars';

/** An assistant-written report. */
export interface Report {
  __typename?: 'Report';
  id: ID;
  /** Markdown. */
  content?: Maybe<string>;
  space?: Maybe<Pick<Project, 'id' | 'name' | 'logo' | 'color' | '__typename'>>;
  dateStart?: Maybe<string>;
  dateEnd?: Maybe<string>;
}

export type ReportType = Report;

/** One entry of the recently-deleted list. */
export interface DeletedItem {
  __typename?: 'DeletedItem';
  id: ID;
  type?: Maybe<DeletedItemType>;
  name?: Maybe<string>;
  deletedAt?: Maybe<DateTime>;
  /** When it is purged for good. */
  expiresAt?: Maybe<DateTime>;
  project?: Maybe<Pick<Project, 'id' | 'name' | 'color' | 'logo' | '__typename'>>;
}

/** One search result. */
export interface SearchType {
  __typename?: 'SearchType';
  id: ID;
  /** The record kind: `Task`, `Workspace` (a document), `File`, `Message`, `Users`, … */
  type?: Maybe<string>;
  logo?: Maybe<string>;
  color?: Maybe<string>;
  title?: Maybe<string>;
  emoji?: Maybe<string>;
  createdAt?: Maybe<DateTime>;
  description?: Maybe<string>;
  /** Space id. */
  project?: Maybe<ID>;
  projectTitle?: Maybe<string>;
  projectLogo?: Maybe<string>;
  projectColor?: Maybe<string>;
  messageId?: Maybe<ID>;
  messageType?: Maybe<string>;
  link?: Maybe<string>;
}
