import { getOperationName } from '@apollo/client/utilities';
import type { DocumentNode } from 'graphql';
import { ApolloClient, ApolloLink, InMemoryCache, Observable } from '@apollo/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createErrorLink } from 'src/utils/apollo/error-link';
import { prefetchInitialData, type PrefetchClient } from './prefetch';

const SPACE = '0123456789abcdef01234567';
const OTHER = 'fedcba9876543210fedcba98';

interface Call {
  name: string;
  variables: Record<string, unknown>;
  at: number;
}

/** A client that answers from fixtures and records every request with its time. */
function fakeClient(options: { failTeam?: boolean; cache?: Record<string, unknown>; hold?: string[] } = {}) {
  const calls: Call[] = [];
  const held = new Map<string, Array<() => void>>();
  const answers: Record<string, unknown> = {
    GetProjects: { getProjects: [{ id: SPACE }, { id: OTHER }] },
    GetStatesProject: { getStatesProject: [{ id: 's1' }, { id: 's2' }, { id: 's3' }] },
  };
  const client: PrefetchClient = {
    query: vi.fn(async ({ query, variables }: { query: DocumentNode; variables?: Record<string, unknown> }) => {
      const name = getOperationName(query) ?? '?';
      calls.push({ name, variables: variables ?? {}, at: Date.now() });
      if (name === 'GetTeam' && options.failTeam) throw new Error('Team unavailable');
      if (options.hold?.includes(name)) await new Promise<void>((release) => held.set(name, [...(held.get(name) ?? []), release]));
      return { data: answers[name] ?? {} };
    }),
    readQuery: vi.fn(({ query }: { query: DocumentNode }) => {
      const name = getOperationName(query) ?? '?';
      if (name === 'GetStatesProject') return answers.GetStatesProject;
      return options.cache?.[name] ?? null;
    }),
  };
  /** Lets the held answers of `name` arrive. */
  const release = (name: string) => held.get(name)?.forEach((answer) => answer());
  return { client, calls, release };
}

const names = (calls: Call[]) => calls.map((c) => c.name).sort();
const storage = (saved: Record<string, string> = {}) => ({ getItem: (k: string) => saved[k] ?? null });
const COMMON = ['GetPrivats', 'GetProjects', 'GetTeam', 'GetUser', 'GetUsers'];

describe('start-up prefetch', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2025-03-01T10:00:00Z'));
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    ['signed out', '/overview', false],
    ['a meeting room', '/meetingroom/abc', true],
    ['the document editor', '/doceditor/d1', true],
  ])('is skipped for %s', async (_name, path, signedIn) => {
    const { client, calls } = fakeClient();
    expect(await prefetchInitialData(client, { path, signedIn, storage: storage() })).toBe(false);
    await vi.advanceTimersByTimeAsync(5000);
    expect(calls).toEqual([]);
  });

  type Row = [name: string, path: string, saved: Record<string, string>, routeQueries: Array<[string, Record<string, unknown>]>];
  const stage1: Row[] = [
    [
      'tasks grouped by due date: five pages of ten',
      `/${SPACE}/tasks`,
      { [`filters_${SPACE}_tasks`]: JSON.stringify({ group: 'duedate' }) },
      ['today', 'next7days', 'overdue', 'later', 'unassigned'].map((duedate) => [
        'GetTasksNew',
        { project: SPACE, duedate, first: 10, skip: 0 },
      ]),
    ],
    [
      "tasks grouped by section: each state's first two pages of ten",
      `/${SPACE}/tasks`,
      {},
      ['s1', 's2', 's3'].map((stateProject) => ['GetTasksNew', { project: SPACE, stateProject, first: 20, skip: 0 }]),
    ],
    [
      'tasks with unreadable saved settings: by section',
      `/${SPACE}/tasks`,
      { [`filters_${SPACE}_tasks`]: '{oops' },
      ['s1', 's2', 's3'].map((stateProject) => ['GetTasksNew', { project: SPACE, stateProject, first: 20, skip: 0 }]),
    ],
    ['tasks of all spaces: none', '/overview/tasks', {}, []],
    [
      'files of a space',
      `/${SPACE}/files`,
      {},
      [
        ['GetFiles', { project: SPACE }],
        ['GetFolders', { type: 'files', project: SPACE }],
        ['GetFolders', { type: 'docs', project: SPACE }],
      ],
    ],
    ['files of all spaces', '/overview/files', {}, [['GetFiles', {}]]],
    ['documents of a space', `/${SPACE}/docs`, {}, [['GetWalls', { project: SPACE }]]],
    [
      'the home overview',
      '/overview',
      {},
      [
        ['GetFiles', {}],
        ['GetWalls', {}],
        ['GetTasksNew', { duedate: 'recently', first: 10, skip: 0 }],
      ],
    ],
    [
      'the chats screen: the task chats too',
      '/chats/c1',
      {},
      [
        ['GetTasksChat', {}],
        ['GetFiles', {}],
        ['GetWalls', {}],
        ['GetTasksNew', { duedate: 'recently', first: 10, skip: 0 }],
      ],
    ],
    [
      'a space home',
      `/${SPACE}`,
      {},
      [
        ['GetFiles', { project: SPACE }],
        ['GetWalls', { project: SPACE }],
        ['GetTasksNew', { duedate: 'recently', first: 10, skip: 0 }],
      ],
    ],
  ];

  it.each(stage1)('first stage for %s', async (_name, path, saved, routeQueries) => {
    const { client, calls } = fakeClient();
    expect(await prefetchInitialData(client, { path, signedIn: true, storage: storage(saved) })).toBe(true);
    const first = calls.filter((c) => c.name !== 'GetStatesProject');
    expect(names(first)).toEqual([...COMMON, ...routeQueries.map(([n]) => n)].sort());
    for (const [name, variables] of routeQueries) {
      expect(first).toContainEqual(expect.objectContaining({ name, variables }));
    }
    // Each space's states are asked for once the team is known.
    expect(calls.filter((c) => c.name === 'GetStatesProject').map((c) => c.variables)).toEqual([
      { project: SPACE },
      { project: OTHER },
    ]);
  });

  it('stops after the first stage when the team cannot be read', async () => {
    const { client, calls } = fakeClient({ failTeam: true });
    expect(await prefetchInitialData(client, { path: '/overview', signedIn: true, storage: storage() })).toBe(false);
    const afterFirst = calls.length;
    await vi.advanceTimersByTimeAsync(5000);
    expect(calls.length).toBe(afterFirst);
    expect(calls.some((c) => c.name === 'GetStatesProject')).toBe(false);
  });

  it('runs the later stages at 0 ms, 100 ms and 3000 ms without delaying the first', async () => {
    const cache = {
      GetPrivats: { getPrivats: [{ id: 'p-old', lastMessage: '2025-01-01T00:00:00.000Z' }, { id: 'p-none', lastMessage: null }] },
      GetProjects: {
        getProjects: [
          { id: SPACE, lastMessage: '2025-02-03T00:00:00.000Z' },
          { id: 'personal', isPersonal: true, lastMessage: '2025-02-28T00:00:00.000Z' },
        ],
      },
      GetTasksChat: {
        getTasksNew: [
          { id: 't-new', lastMessage: '2025-02-20T00:00:00.000Z', createdAt: '2025-01-01T00:00:00.000Z' },
          { id: 't-untouched', lastMessage: '2025-02-27T00:00:00.000Z', createdAt: '2025-02-27T00:00:00.000Z' },
        ],
      },
      GetAiConversations: { getAiConversations: [{ id: 'ai-1', lastMessage: null, createdAt: '2025-02-25T00:00:00.000Z' }] },
      GetMeetingrooms: { getMeetingrooms: [{ id: 'm-1', lastMessage: '2025-02-10T00:00:00.000Z' }] },
    };
    const { client, calls } = fakeClient({ cache });
    const start = Date.now();
    expect(await prefetchInitialData(client, { path: `/${SPACE}/tasks`, signedIn: true, storage: storage() })).toBe(true);
    const firstStage = calls.length;
    expect(Date.now() - start).toBe(0);

    await vi.advanceTimersByTimeAsync(0);
    expect(names(calls.slice(firstStage))).toEqual([
      'GetAiConversations',
      'GetEvents',
      'GetNotifications',
      'GetTasksChat',
      'GetTeams',
      'GetVideocalls',
    ]);
    expect(calls).toContainEqual(expect.objectContaining({ name: 'GetNotifications', variables: { first: 20 } }));

    const secondStage = calls.length;
    await vi.advanceTimersByTimeAsync(99);
    expect(calls.length).toBe(secondStage);
    await vi.advanceTimersByTimeAsync(1);
    const third = calls.slice(secondStage);
    // The board's columns came with the first stage and are not asked for again.
    expect(third.map((c) => [c.name, c.variables])).toEqual([
      ['GetFiles', { project: SPACE }],
      ['GetWalls', { project: SPACE }],
      ['GetFiles', {}],
      ['GetUsers', { project: SPACE }],
      ['GetFolders', { type: 'files', project: SPACE }],
      ['GetFolders', { type: 'docs', project: SPACE }],
      ['GetTags', { project: SPACE }],
    ]);

    const thirdStage = calls.length;
    await vi.advanceTimersByTimeAsync(2899);
    expect(calls.length).toBe(thirdStage);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(0);
    const fourth = calls.slice(thirdStage).map((c) => [c.name, c.variables]);
    expect(fourth).toEqual([
      ['GetAiMessages', { aiconversation: 'ai-1' }],
      ['GetMessages', { task: 't-new' }],
      ['GetMessages', { meetingroom: 'm-1' }],
      ['GetMessages', { project: SPACE }],
      ['GetMessages', { privat: 'p-old' }],
    ]);
  });

  it('asks for the messages of the ten most recent chats only', async () => {
    const privats = Array.from({ length: 14 }, (_, i) => ({ id: `p${i}`, lastMessage: `2025-02-${String(i + 10).padStart(2, '0')}T00:00:00.000Z` }));
    const { client, calls } = fakeClient({ cache: { GetPrivats: { getPrivats: privats } } });
    await prefetchInitialData(client, { path: '/overview', signedIn: true, storage: storage() });
    const before = calls.length;
    await vi.advanceTimersByTimeAsync(3000);
    await vi.advanceTimersByTimeAsync(0);
    const messages = calls.slice(before).filter((c) => c.name === 'GetMessages');
    expect(messages.map((c) => c.variables.privat)).toEqual(['p13', 'p12', 'p11', 'p10', 'p9', 'p8', 'p7', 'p6', 'p5', 'p4']);
  });

  it('does not wait for the task chats outside the chats screen', async () => {
    const elsewhere = fakeClient({ hold: ['GetTasksChat'] });
    expect(await prefetchInitialData(elsewhere.client, { path: `/${SPACE}/tasks`, signedIn: true, storage: storage() })).toBe(true);
    expect(elsewhere.calls.some((c) => c.name === 'GetTasksChat')).toBe(false);

    const chats = fakeClient({ hold: ['GetTasksChat'] });
    let done = false;
    const request = prefetchInitialData(chats.client, { path: '/chats', signedIn: true, storage: storage() }).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(1000);
    expect(done).toBe(false);
    chats.release('GetTasksChat');
    await request;
    expect(done).toBe(true);
  });

  it("holds the first stage until the board's columns have answered, asking for the space's states at once", async () => {
    const { client, calls, release } = fakeClient({ hold: ['GetStatesProject', 'GetTasksNew', 'GetProjects'] });
    let done = false;
    const request = prefetchInitialData(client, { path: `/${SPACE}/tasks`, signedIn: true, storage: storage() }).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    // The space comes from the address: its states do not wait for the list of spaces.
    expect(calls.filter((c) => c.name === 'GetStatesProject').map((c) => c.variables)).toEqual([{ project: SPACE }]);
    release('GetProjects');
    release('GetStatesProject');
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.filter((c) => c.name === 'GetTasksNew').map((c) => c.variables.stateProject)).toEqual(['s1', 's2', 's3']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(done).toBe(false);
    release('GetTasksNew');
    await request;
    expect(done).toBe(true);
  });

  it('starts the later stages only once the first screen is painted', async () => {
    const { client, calls } = fakeClient();
    let painted: () => void = () => undefined;
    const firstPaint = new Promise<void>((resolve) => {
      painted = resolve;
    });
    expect(await prefetchInitialData(client, { path: '/overview', signedIn: true, storage: storage(), firstPaint })).toBe(true);
    const firstStage = calls.length;
    await vi.advanceTimersByTimeAsync(5000);
    expect(calls.length).toBe(firstStage);

    painted();
    await vi.advanceTimersByTimeAsync(0);
    expect(names(calls.slice(firstStage))).toEqual([
      'GetAiConversations',
      'GetEvents',
      'GetNotifications',
      'GetTasksChat',
      'GetTeams',
      'GetVideocalls',
    ]);
    await vi.advanceTimersByTimeAsync(99);
    expect(calls.filter((c) => c.name === 'GetWalls')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.filter((c) => c.name === 'GetWalls')).toHaveLength(2);
  });

  it('never shows a toast, even when the server refuses every query but the team', async () => {
    const toast = vi.fn();
    const asked: string[] = [];
    const refusing = new ApolloLink(
      (operation) =>
        new Observable((observer) => {
          asked.push(operation.operationName);
          if (operation.operationName === 'GetTeam') {
            observer.next({ data: { getTeam: null } });
            observer.complete();
            return;
          }
          const field = operation.operationName.replace(/^Get/, 'get');
          observer.next({ errors: [{ message: `Cannot query field "${field}" on type "Query".`, path: [field] }] });
          observer.complete();
        }),
    );
    const errorLink = createErrorLink({ refreshToken: () => Promise.resolve(), navigate: vi.fn(), toast, currentPath: () => `/${SPACE}/tasks` });
    const client = new ApolloClient({ cache: new InMemoryCache(), link: ApolloLink.from([errorLink, refusing]) });
    await prefetchInitialData(client as unknown as PrefetchClient, { path: `/${SPACE}/tasks`, signedIn: true, storage: storage() });
    await vi.advanceTimersByTimeAsync(5000);
    expect(asked).toEqual(expect.arrayContaining(['GetEvents', 'GetVideocalls', 'GetAiConversations', 'GetNotifications']));
    expect(toast).not.toHaveBeenCalled();
  });
});
