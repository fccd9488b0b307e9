import type { Rec } from 'src/utils/cache-utils/cache-access';
import { cachedRecord, idOfValue, nowIso, nowMs, ref, refs, type OptimisticOptions } from './context';

const PLACEMENT_FIELDS = [
  'audioHostUrl',
  'screenDataUrl',
  'screenSharingUrl',
  'screenViewingUrl',
  'signalingUrl',
  'turnControlUrl',
] as const;

function placeholderCall(id: string, options: OptimisticOptions): Rec {
  const now = nowIso(options);
  const stamp = nowMs(options);
  return {
    __typename: 'Videocall',
    id,
    name: '',
    createdAt: now,
    updatedAt: now,
    finishedAt: null,
    ambientAnswers: false,
    generateReport: false,
    shouldRecord: false,
    recordingStartedAt: null,
    meetingroom: null,
    project: null,
    task: null,
    privat: null,
    meeting: {
      __typename: 'Meeting',
      meetingId: `temp-meeting-${stamp}`,
      externalMeetingId: `temp-external-${stamp}`,
      mediaRegion: 'us-east-1',
      mediaPlacement: {
        __typename: 'MediaPlacement',
        ...Object.fromEntries(PLACEMENT_FIELDS.map((f) => [f, ''])),
      },
    },
    attendee: {
      __typename: 'Attendee',
      attendeeId: `temp-attendee-${stamp}`,
      joinToken: `temp-token-${stamp}`,
      externalUserId: `temp-user-${stamp}`,
    },
    users: [],
  };
}

export function joinVideocall(variables: Rec, options: OptimisticOptions = {}) {
  const id = idOfValue(variables.videocall) ?? `temp-videocall-${nowMs(options)}`;
  return {
    joinVideocall: {
      ...placeholderCall(id, options),
      meetingroom: ref('Meetingroom', variables.meetingroom),
      project: ref('Project', variables.project),
      task: ref('Task', variables.task),
      privat: ref('Privat', variables.privat),
      users: refs('User', options.currentUser ? [options.currentUser] : []),
    },
  };
}

/** The cached call without the current user among its participants. */
export function leaveVideocall(variables: Rec, options: OptimisticOptions = {}) {
  const id = idOfValue(variables.videocall) ?? '';
  const cached = cachedRecord(options, 'Videocall', id) ?? {};
  const me = idOfValue(options.currentUser);
  const base = placeholderCall(id, options);
  return {
    leaveVideocall: {
      ...base,
      ...cached,
      __typename: 'Videocall',
      id,
      meeting: cached.meeting ?? base.meeting,
      attendee: cached.attendee ?? base.attendee,
      users: refs('User', cached.users).filter((u) => u.id !== me),
    },
  };
}

/** A new meeting room, named after its author when no name is given. */
export function initiateMeetingroom(variables: Rec, options: OptimisticOptions = {}) {
  const now = nowIso(options);
  const firstname = options.currentUser?.firstname;
  return {
    initiateMeetingroom: {
      __typename: 'Meetingroom',
      id: variables.id,
      name: variables.name ?? (firstname ? `Meeting with ${firstname}` : 'Meeting with'),
      author: ref('User', options.currentUser),
      unread: 0,
      lastMessage: null,
      updated: null,
      createdAt: now,
      updatedAt: now,
    },
  };
}
