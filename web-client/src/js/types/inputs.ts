import type { ID } from './scalars';

// Input objects of mutation variables.

export interface LengthInput {
  minutes?: number | null;
  hours?: number | null;
  days?: number | null;
  weeks?: number | null;
}

/** A mention range of a message being sent. */
export interface EntityInput {
  type?: string | null;
  idMention?: ID | null;
  label?: string | null;
  start?: number | null;
  end?: number | null;
}

/** A person to invite by e-mail. */
export interface Employee {
  email?: string | null;
}

export interface TeamOnboardingInput {
  role?: string | null;
  teamSize?: string | null;
  workType?: string[] | null;
  currentTools?: string[] | null;
  interestedFeatures?: string[] | null;
  setupWorkspace?: boolean | null;
  configureWorkspace?: boolean | null;
  initialModal?: boolean | null;
}

export interface OnboardingChecklistInput {
  learnBasics?: boolean | null;
  inviteTeam?: boolean | null;
  joinCommunity?: boolean | null;
  checkoutAiAgents?: boolean | null;
  askAiForHelp?: boolean | null;
  downloadApp?: boolean | null;
  personalizePlatform?: boolean | null;
  dismissed?: boolean | null;
}

/** A stored file, described by its storage object. */
export interface FileInput {
  name?: string | null;
  type?: string | null;
  size?: number | null;
  code?: string | null;
  location?: string | null;
  url?: string | null;
}
