import { DEFAULT_TASK_COLOR } from 'src/js/types';
import type { Rec } from 'src/utils/cache-utils/cache-access';
import {
  cachedRecord,
  EMPTY_DOCUMENT,
  EPOCH,
  given,
  idOfValue,
  nowIso,
  nowMs,
  pick,
  ref,
  refs,
  richRef,
  type OptimisticOptions,
} from './context';

const LENGTH_UNITS = ['minutes', 'hours', 'days', 'weeks'] as const;

function length(variables: Rec, cached: Rec | null | undefined): Rec {
  const out: Rec = { __typename: 'Length' };
  for (const unit of LENGTH_UNITS) {
    const value = variables.length?.[unit] ?? cached?.length?.[unit];
    out[unit] = typeof value === 'number' ? value : 0;
  }
  return out;
}

function isoOrNull(value: unknown): string | null {
  if (value === null || value === undefined || value === '') return null;
  const date = new Date(value as string);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

function stateRef(value: unknown, options: OptimisticOptions): Rec | null {
  return richRef('StateProject', value, { icon: null, value: null }, options);
}

function parentRef(value: unknown, options: OptimisticOptions): Rec | null {
  return richRef('Task', value, { name: null }, options);
}

/** A reference given as an id, or the record as passed. */
function refOrRecord(typename: string, value: unknown): Rec | null {
  if (value && typeof value === 'object') return { __typename: typename, ...(value as Rec) };
  return ref(typename, value);
}

/** Every field of the task selection (and the client's own task fields) for a new task. */
function newTask(variables: Rec, options: OptimisticOptions): Rec {
  const now = nowIso(options);
  const name = typeof variables.name === 'string' ? variables.name : '';
  return {
    __typename: 'Task',
    id: variables.id ?? `temp-task-${nowMs(options)}`,
    idCode: variables.idCode ?? 'N',
    name,
    letter: name.slice(0, 2),
    color: variables.color ?? DEFAULT_TASK_COLOR,
    logo: variables.logo ?? null,
    cover: variables.cover ?? null,
    positionSection: variables.positionSection ?? 0,
    positionDuedate: variables.positionDuedate ?? 0,
    positionAsignee: variables.positionAsignee ?? 0,
    userPosition: variables.userPosition ?? 0,
    priority: variables.priority ?? null,
    deadline: isoOrNull(variables.deadline),
    tags: refs('Tag', variables.tags),
    users: refs('User', variables.users),
    followers: refs('User', variables.followers),
    files: refs('File', variables.files),
    githubLinks: [],
    trackingTimes: [],
    messages: [],
    totalTrackedTime: 0,
    length: length(variables, null),
    description: EMPTY_DOCUMENT,
    unread: 0,
    lastMessage: now,
    updated: now,
    updatedAt: now,
    createdAt: now,
    parentTask: variables.parentTask ? parentRef(variables.parentTask, options) : null,
    project: refOrRecord('Project', variables.project),
    sprint: ref('Tag', variables.sprint),
    stateProject: variables.stateProject ? stateRef(variables.stateProject, options) : null,
    completedAt: variables.completedAt ?? null,
    recurrentFrequency: variables.recurrentFrequency ?? null,
    recurrentAmount: variables.recurrentAmount ?? null,
    isTemplate: variables.isTemplate ?? null,
    deletedAt: null,
  };
}

export function setTask(variables: Rec, options: OptimisticOptions = {}) {
  return { setTask: newTask(variables, options) };
}

/**
 * An edited task: each field from the variables (an explicit null clears it), else the cached
 * task, else the new-task default.
 */
export function ediTask(variables: Rec, options: OptimisticOptions = {}) {
  const cached = cachedRecord(options, 'Task', variables.id);
  const base = newTask({ id: variables.id }, options);
  const now = nowIso(options);
  const out: Rec = { ...base };
  for (const key of Object.keys(base)) {
    if (key === '__typename' || key === 'id') continue;
    out[key] = pick(variables, key, cached, base[key]);
  }
  const project = given(variables, 'newproject') ? variables.newproject : pick(variables, 'project', cached, null);
  return {
    ediTask: {
      ...out,
      name: out.name ?? '',
      letter: typeof out.name === 'string' ? out.name.slice(0, 2) : '',
      tags: given(variables, 'tags') ? refs('Tag', variables.tags) : (cached?.tags ?? []),
      users: given(variables, 'users') ? refs('User', variables.users) : (cached?.users ?? []),
      files: given(variables, 'files') ? refs('File', variables.files) : (cached?.files ?? []),
      deadline: given(variables, 'deadline') ? isoOrNull(variables.deadline) : (cached?.deadline ?? null),
      stateProject: given(variables, 'stateProject')
        ? stateRef(variables.stateProject, options)
        : (cached?.stateProject ?? null),
      parentTask: given(variables, 'parentTask')
        ? parentRef(variables.parentTask, options)
        : (cached?.parentTask ?? null),
      sprint: given(variables, 'sprint') ? ref('Tag', variables.sprint) : (cached?.sprint ?? null),
      project: project && typeof project === 'object' ? project : ref('Project', project),
      length: length(variables, cached),
      unread: cached?.unread ?? 0,
      updated: now,
      updatedAt: now,
      lastMessage: cached?.lastMessage ?? EPOCH,
      isTemplate: pick(variables, 'isTemplate', cached, null),
    },
  };
}

const COPY_OFFSET = 0.00001;

/** A copy of the cached task that sorts right after its source. */
export function duplicateTask(variables: Rec, options: OptimisticOptions = {}) {
  const source = cachedRecord(options, 'Task', variables.task) ?? {};
  const base = newTask({ id: variables.id }, options);
  const now = nowIso(options);
  const raised = (value: unknown) => (typeof value === 'number' ? value : 0) + COPY_OFFSET;
  return {
    duplicateTask: {
      ...base,
      ...source,
      __typename: 'Task',
      id: variables.id ?? base.id,
      idCode: 'N',
      positionSection: raised(source.positionSection),
      positionDuedate: raised(source.positionDuedate),
      positionAsignee: raised(source.positionAsignee),
      userPosition: raised(source.userPosition),
      messages: [],
      files: [],
      unread: 0,
      updated: now,
      updatedAt: now,
      deletedAt: null,
    },
  };
}

export function delTask(variables: Rec, options: OptimisticOptions = {}) {
  const id = idOfValue(variables.task) ?? '';
  const cached = cachedRecord(options, 'Task', id);
  return { delTask: { __typename: 'Task', id, parentTask: cached?.parentTask ?? null } };
}

function followResult(variables: Rec, options: OptimisticOptions): Rec {
  const id = idOfValue(variables.task) ?? '';
  const cached = cachedRecord(options, 'Task', id) ?? {};
  return {
    ...newTask({ id }, options),
    ...cached,
    __typename: 'Task',
    id,
    followers: refs('User', options.followers ?? cached.followers ?? []),
  };
}

export function followTask(variables: Rec, options: OptimisticOptions = {}) {
  return { followTask: followResult(variables, options) };
}

export function unfollowTask(variables: Rec, options: OptimisticOptions = {}) {
  return { unfollowTask: followResult(variables, options) };
}
