import type { Privat } from './chat';
import type { Project } from './space';
import type { Task } from './task';
import type { Team } from './team';
import type { User } from './user';
import type { InvitedState } from './enums';
import type { DateTime, ID, Maybe } from './scalars';

export interface Meetingroom {
  __typename?: 'Meetingroom';
  id: ID;
  /** Shown as "Meeting with" and the author's first name when empty. */
  name?: Maybe<string>;
  author?: Maybe<User>;
  team?: Maybe<Team>;
  /** The live call in the room. */
  videocall?: Maybe<Videocall>;
  users?: Maybe<User[]>;
  invited?: Maybe<InvitedUser[]>;
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
  unread?: Maybe<number>;
  lastMessage?: Maybe<DateTime>;
  updated?: Maybe<DateTime>;
}

/** A named guest asking to enter a meeting room (GraphQL type `Invited`). */
export interface InvitedUser {
  __typename?: 'Invited';
  id: ID;
  name?: Maybe<string>;
  state?: Maybe<InvitedState>;
  createdAt?: Maybe<DateTime>;
}

export interface MediaPlacement {
  __typename?: 'MediaPlacement';
  audioHostUrl?: Maybe<string>;
  screenDataUrl?: Maybe<string>;
  screenSharingUrl?: Maybe<string>;
  screenViewingUrl?: Maybe<string>;
  signalingUrl?: Maybe<string>;
  turnControlUrl?: Maybe<string>;
}

/** The media service's session description, passed through as the server gives it. */
export interface Meeting {
  __typename?: 'Meeting';
  meetingId?: Maybe<string>;
  externalMeetingId?: Maybe<string>;
  mediaRegion?: Maybe<string>;
  mediaPlacement?: Maybe<MediaPlacement>;
}

/** The media service's participant description (the current user's own). */
export interface Attendee {
  __typename?: 'Attendee';
  attendeeId?: Maybe<string>;
  joinToken?: Maybe<string>;
  externalUserId?: Maybe<string>;
}

export interface Videocall {
  __typename?: 'Videocall';
  id: ID;
  name?: Maybe<string>;
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
  finishedAt?: Maybe<DateTime>;
  ambientAnswers?: Maybe<boolean>;
  generateReport?: Maybe<boolean>;
  shouldRecord?: Maybe<boolean>;
  recordingStartedAt?: Maybe<DateTime>;
  /** Where the call was started. */
  meetingroom?: Maybe<Meetingroom>;
  project?: Maybe<Project>;
  task?: Maybe<Task>;
  privat?: Maybe<Privat>;
  /** Participants now in the call; a call with no users is over. */
  users?: User[];
  meeting?: Maybe<Meeting>;
  attendee?: Maybe<Attendee>;
}
