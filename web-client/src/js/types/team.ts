import type { User } from './user';
import type { DateTime, ID, Maybe } from './scalars';

/** Answers of the workspace set-up questions. */
export interface TeamOnboarding {
  __typename?: 'TeamOnboarding';
  role?: Maybe<string>;
  teamSize?: Maybe<string>;
  workType?: Maybe<string[]>;
  currentTools?: Maybe<string[]>;
  interestedFeatures?: Maybe<string[]>;
  setupWorkspace?: Maybe<boolean>;
  configureWorkspace?: Maybe<boolean>;
  initialModal?: Maybe<boolean>;
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
}

/** The workspace of a group of users, reached at its sub-domain. */
export interface Team {
  __typename?: 'Team';
  id: ID;
  name?: Maybe<string>;
  logo?: Maybe<string>;
  /** Sub-domain label; "app" before one is chosen. */
  url?: Maybe<string>;
  /** Bytes of storage in use. */
  storage?: Maybe<number>;
  /** Active members. */
  users?: User[];
  /** The team's full user list, filled in by the client. */
  invited?: Maybe<User[]>;
  author?: Maybe<User>;
  ambientAnswers?: Maybe<boolean>;
  reportsAi?: Maybe<boolean>;
  meetingAssistant?: Maybe<boolean>;
  brainMention?: Maybe<boolean>;
  onboarding?: Maybe<TeamOnboarding>;
  createdAt?: Maybe<DateTime>;
}

/** Branding of the team behind a shared item. */
export interface TeamData {
  __typename?: 'TeamData';
  logo?: Maybe<string>;
  name?: Maybe<string>;
}

/** Team statistics. */
export interface TeamStats {
  __typename?: 'TeamStats';
  storage?: Maybe<number>;
  duration?: Maybe<number>;
  active?: Maybe<number>;
  away?: Maybe<number>;
}
