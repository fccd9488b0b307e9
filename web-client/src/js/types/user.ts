import type { Team } from './team';
import type { DateTime, ID, Maybe } from './scalars';
import type { Language, LoginMethod } from './enums';

/** A named on/off preference: a channel name, or channel and option joined by "_". */
export interface Setting {
  __typename?: 'Setting';
  id: ID;
  name: string;
  active: boolean;
}

/** Personal onboarding steps; an absent flag reads false. */
export interface OnboardingChecklist {
  __typename?: 'OnboardingChecklist';
  learnBasics?: Maybe<boolean>;
  inviteTeam?: Maybe<boolean>;
  joinCommunity?: Maybe<boolean>;
  checkoutAiAgents?: Maybe<boolean>;
  askAiForHelp?: Maybe<boolean>;
  downloadApp?: Maybe<boolean>;
  personalizePlatform?: Maybe<boolean>;
  dismissed?: Maybe<boolean>;
}

/** A user; the assistant is a user too. */
export interface User {
  __typename?: 'User';
  id: ID;
  email?: Maybe<string>;
  firstname?: Maybe<string>;
  lastname?: Maybe<string>;
  profileImg?: Maybe<string>;
  description?: Maybe<string>;
  role?: Maybe<string>;
  language?: Maybe<Language | string>;
  theme?: Maybe<string>;
  login?: Maybe<LoginMethod>;
  /** False until the first sign-in has been completed. */
  logged?: Maybe<boolean>;
  /** Push-messaging device token. */
  deviceId?: Maybe<string>;
  /** False for an invited user who has not joined yet. */
  isAuth?: Maybe<boolean>;
  rate?: Maybe<number>;
  currency?: Maybe<string>;
  settings?: Maybe<Setting[]>;
  onboardingChecklist?: Maybe<OnboardingChecklist>;
  /** Current team (in sign-in answers). */
  team?: Maybe<Team>;
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
}

/** The user behind an id, as the sign-up page reads it before a session exists. */
export interface UserBasic {
  __typename?: 'UserBasic';
  id: ID;
  email?: Maybe<string>;
}

/** Answer of every sign-in, sign-up, verification and session renewal. */
export interface AuthPayload {
  __typename?: 'AuthPayload';
  token?: Maybe<string>;
  user?: Maybe<User>;
  /** True when the sign-in created the account. */
  isNew?: Maybe<boolean>;
}
