import type { Rec } from 'src/utils/cache-utils/cache-access';
import { cachedRecord, given, nowIso, nowMs, pick, ref, refs, type OptimisticOptions } from './context';

export function setEvent(variables: Rec, options: OptimisticOptions = {}) {
  const now = nowIso(options);
  return {
    setEvent: {
      __typename: 'Event',
      id: variables.id,
      title: variables.title ?? '',
      description: variables.description ?? '',
      startDate: variables.startDate ?? now,
      endDate: variables.endDate ?? now,
      type: variables.type ?? '',
      recurring: variables.recurring ?? '',
      guests: variables.guests ?? [],
      meet: ref('Meetingroom', variables.meeting),
      author: ref('User', options.currentUser),
      usersInvited: refs('User', variables.invited),
      usersAccepted: [],
      usersRejected: [],
      createdAt: now,
      updatedAt: now,
      deletedAt: null,
    },
  };
}

/** An edited event: the variables over the cached event; a given meeting becomes the meeting room. */
export function ediEvent(variables: Rec, options: OptimisticOptions = {}) {
  const cached = cachedRecord(options, 'Event', variables.id);
  const now = nowIso(options);
  const people = (variable: string, field: string) =>
    given(variables, variable) ? refs('User', variables[variable]) : refs('User', cached?.[field]);
  return {
    ediEvent: {
      __typename: 'Event',
      id: variables.id,
      title: pick(variables, 'title', cached, ''),
      description: pick(variables, 'description', cached, ''),
      startDate: pick(variables, 'startDate', cached, now),
      endDate: pick(variables, 'endDate', cached, now),
      type: pick(variables, 'type', cached, ''),
      recurring: pick(variables, 'recurring', cached, ''),
      guests: pick(variables, 'guests', cached, []),
      meet: given(variables, 'meeting') ? ref('Meetingroom', variables.meeting) : ref('Meetingroom', cached?.meet),
      author: ref('User', cached?.author ?? null),
      usersInvited: people('invited', 'usersInvited'),
      usersAccepted: people('accepted', 'usersAccepted'),
      usersRejected: people('rejected', 'usersRejected'),
      updatedAt: now,
      deletedAt: cached?.deletedAt ?? null,
    },
  };
}

export function setTag(variables: Rec, options: OptimisticOptions = {}) {
  return {
    setTag: {
      __typename: 'Tag',
      id: `temp-tag-${nowMs(options)}`,
      name: variables.name ?? '',
      color: variables.color ?? null,
      isSprint: variables.isSprint ?? false,
      tasks: [],
      project: ref('Project', variables.project),
      deletedAt: null,
    },
  };
}

export function ediTag(variables: Rec, options: OptimisticOptions = {}) {
  const cached = cachedRecord(options, 'Tag', variables.id);
  return {
    ediTag: {
      __typename: 'Tag',
      id: variables.id,
      name: pick(variables, 'name', cached, ''),
      color: pick(variables, 'color', cached, null),
      isSprint: pick(variables, 'isSprint', cached, false),
      tasks: given(variables, 'tasks') ? refs('Task', variables.tasks) : refs('Task', cached?.tasks),
      project: ref('Project', cached?.project ?? null),
      deletedAt: cached?.deletedAt ?? null,
    },
  };
}

export function delTag(variables: Rec) {
  return {
    delTag: { __typename: 'Tag', id: variables.id, name: '', color: '', isSprint: false, tasks: [], project: null, deletedAt: null },
  };
}
