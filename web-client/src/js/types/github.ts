import type { Project } from './space';
import type { DateTime, ID, Maybe } from './scalars';

export interface GithubRepository {
  __typename?: 'GithubRepository';
  id: ID;
  fullName?: Maybe<string>;
  htmlUrl?: Maybe<string>;
  /** The space the repository is linked to (`id`, `name`). */
  project?: Maybe<Project>;
}

/** A GitHub App installation connected to the team. */
export interface GithubInstallation {
  __typename?: 'GithubInstallation';
  /** The installation's number, as text. */
  id: ID;
  installationId?: Maybe<number>;
  accountLogin?: Maybe<string>;
  accountId?: Maybe<number>;
  /** "Organization" or a user kind, as GitHub reports it. */
  targetType?: Maybe<string>;
  syncPrStatus?: Maybe<boolean>;
  autoLinkByTaskId?: Maybe<boolean>;
  createTasksFromIssues?: Maybe<boolean>;
  /** The space that receives tasks created from issues. */
  issuesProjectId?: Maybe<ID>;
  repositories?: GithubRepository[];
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
}
