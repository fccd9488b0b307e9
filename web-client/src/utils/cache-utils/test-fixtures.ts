// Records shaped like the operations' selections, for tests against the real record cache.
import type { InMemoryCache } from '@apollo/client';
import type { DocumentNode } from 'graphql';
import { createCache } from 'src/utils/apollo/create-cache';
import type { Rec } from './cache-access';

export function newCache(): InMemoryCache {
  return createCache();
}

const ref = (typename: string, id: string | null | undefined) => (id ? { __typename: typename, id } : null);
const refs = (typename: string, ids: readonly string[] = []) => ids.map((id) => ({ __typename: typename, id }));

export interface TaskSeed {
  name?: string;
  project?: string | null;
  state?: string | null;
  stateIcon?: number;
  users?: string[];
  deadline?: string | null;
  isTemplate?: boolean;
  parent?: string | null;
  position?: number;
  createdAt?: string | null;
}

/** A task with every field of the task selection. */
export function task(id: string, seed: TaskSeed = {}): Rec {
  return {
    __typename: 'Task',
    id,
    idCode: '1',
    name: seed.name ?? `Task ${id}`,
    color: '#D5E1E4',
    positionSection: seed.position ?? 1,
    positionDuedate: seed.position ?? 1,
    positionAsignee: seed.position ?? 1,
    userPosition: seed.position ?? 0,
    updatedAt: '2024-01-01T00:00:00.000Z',
    deadline: seed.deadline ?? null,
    parentTask: seed.parent ? { __typename: 'Task', id: seed.parent, name: `Task ${seed.parent}` } : null,
    sprint: null,
    tags: [],
    priority: null,
    stateProject:
      seed.state === null
        ? null
        : { __typename: 'StateProject', id: seed.state ?? 's1', icon: seed.stateIcon ?? 100, value: 'Todo' },
    files: [],
    users: refs('User', seed.users),
    followers: [],
    project: ref('Project', seed.project === undefined ? 'p1' : seed.project),
    completedAt: null,
    recurrentFrequency: null,
    recurrentAmount: null,
    createdAt: seed.createdAt ?? '2024-01-01T00:00:00.000Z',
    unread: 0,
    isTemplate: seed.isTemplate ?? false,
    deletedAt: null,
  };
}

export interface FileSeed {
  project?: string | null;
  folder?: string | null;
  task?: string | null;
  privat?: string | null;
  name?: string;
  createdAt?: string;
}

export function file(id: string, seed: FileSeed = {}): Rec {
  return {
    __typename: 'File',
    id,
    name: seed.name ?? `file-${id}.png`,
    type: 'image/png',
    shared: false,
    size: 10,
    url: `https://files.example/${id}`,
    base64: null,
    duration: 0,
    location: `files/${id}`,
    category: 'media',
    folder: ref('Folder', seed.folder),
    author: ref('User', 'u1'),
    project: ref('Project', seed.project === undefined ? 'p1' : seed.project),
    privat: ref('Privat', seed.privat),
    task: ref('Task', seed.task),
    meetingroom: null,
    report: null,
    transcription: null,
    createdAt: seed.createdAt ?? '2024-01-01T00:00:00.000Z',
    deletedAt: null,
  };
}

export function wall(id: string, seed: { project?: string | null; folder?: string | null; emoji?: string | null } = {}): Rec {
  return {
    __typename: 'Wall',
    id,
    title: `Doc ${id}`,
    emoji: seed.emoji === undefined ? '📄' : seed.emoji,
    cover: null,
    shared: false,
    description: null,
    folder: ref('Folder', seed.folder),
    project: ref('Project', seed.project === undefined ? 'p1' : seed.project),
    updatedAt: '2024-01-01T00:00:00.000Z',
    deletedAt: null,
  };
}

export function folder(id: string, seed: { project?: string | null; up?: string | null; type?: string } = {}): Rec {
  return {
    __typename: 'Folder',
    id,
    type: seed.type ?? 'files',
    name: `Folder ${id}`,
    upfolder: ref('Folder', seed.up),
    project: ref('Project', seed.project === undefined ? 'p1' : seed.project),
    deletedAt: null,
  };
}

export function space(id: string, seed: { users?: string[]; isPersonal?: boolean; unread?: number; position?: number } = {}): Rec {
  return {
    __typename: 'Project',
    id,
    name: `Space ${id}`,
    isPersonal: seed.isPersonal ?? false,
    logo: '',
    color: '#FB8C72',
    position: seed.position ?? 0,
    updated: null,
    unread: seed.unread ?? 0,
    lastMessage: null,
    createdAt: '2024-01-01T00:00:00.000Z',
    deletedAt: null,
    users: (seed.users ?? ['u1']).map((u) => ({ __typename: 'User', id: u, isAuth: true })),
  };
}

export function privat(id: string, seed: { unread?: number; lastMessage?: string | null } = {}): Rec {
  return {
    __typename: 'Privat',
    id,
    logo: null,
    name: `Chat ${id}`,
    lastMessage: seed.lastMessage ?? null,
    updated: null,
    unread: seed.unread ?? 0,
    users: refs('User', ['u1', 'u2']),
  };
}

export function meetingroom(id: string, seed: { unread?: number } = {}): Rec {
  return {
    __typename: 'Meetingroom',
    id,
    name: `Room ${id}`,
    author: ref('User', 'u1'),
    lastMessage: null,
    updated: null,
    unread: seed.unread ?? 0,
    createdAt: '2024-01-01T00:00:00.000Z',
    updatedAt: '2024-01-01T00:00:00.000Z',
  };
}

export function chatTask(id: string, seed: { unread?: number; lastMessage?: string | null } = {}): Rec {
  return {
    __typename: 'Task',
    id,
    name: `Task ${id}`,
    cover: null,
    color: '#D5E1E4',
    unread: seed.unread ?? 0,
    updated: null,
    lastMessage: seed.lastMessage ?? '2024-01-02T00:00:00.000Z',
    createdAt: '2024-01-01T00:00:00.000Z',
    stateProject: { __typename: 'StateProject', icon: 100 },
    project: { __typename: 'Project', id: 'p1' },
  };
}

export interface MessageSeed {
  author?: string;
  privat?: string;
  project?: string;
  task?: string;
  meetingroom?: string;
  type?: string;
  createdAt?: string;
  parent?: string;
  body?: string;
}

export function message(id: string, seed: MessageSeed = {}): Rec {
  return {
    __typename: 'Message',
    id,
    body: seed.body ?? 'hello',
    type: seed.type ?? 'text',
    author: ref('User', seed.author ?? 'u2'),
    file: null,
    createdAt: seed.createdAt ?? '2024-03-01T10:00:00.000Z',
    privat: ref('Privat', seed.privat),
    project: ref('Project', seed.project),
    task: seed.task ? { __typename: 'Task', id: seed.task, logo: null, name: `Task ${seed.task}`, color: '#D5E1E4' } : null,
    meetingroom: ref('Meetingroom', seed.meetingroom),
    entities: [],
    reactions: [],
    parent: seed.parent ? { __typename: 'Message', id: seed.parent, body: 'parent', author: ref('User', 'u1') } : null,
    replies: [],
    deletedAt: null,
  };
}

export function write(cache: InMemoryCache, query: DocumentNode, field: string, list: Rec[], variables?: Rec): void {
  cache.writeQuery({ query, variables, data: { [field]: list } });
}

/** Ids of a cached list as views read it (soft-deleted records hidden), or null when unreadable. */
export function ids(cache: InMemoryCache, query: DocumentNode, field: string, variables?: Rec): string[] | null {
  const data = cache.readQuery<Record<string, Rec[]>>({ query, variables });
  return data ? data[field].map((r) => r.id as string) : null;
}
