import type { DocumentNode } from 'graphql';
import type { OperationVariables } from '@apollo/client';
import {
  GET_AI_CONVERSATIONS,
  GET_AI_MESSAGES,
  GET_EVENTS,
  GET_FILES,
  GET_FOLDERS,
  GET_MEETINGROOMS,
  GET_MESSAGES,
  GET_NOTIFICATIONS,
  GET_PRIVATS,
  GET_PROJECTS,
  GET_STATES_PROJECT,
  GET_TAGS,
  GET_TASKS,
  GET_TASKS_CHAT,
  GET_TEAM,
  GET_TEAMS,
  GET_USER,
  GET_USERS,
  GET_VIDEOCALLS,
  GET_WALLS,
} from 'src/js/queries';
import { mainViewFor } from 'src/components/Dashboard/Mainscreen/main-views';
import { getCookie } from 'src/utils/helpers/get-cookie';
import { categoryFromPath, spaceIdFromPath } from './route-kinds';
import { effectiveTaskGrouping } from './task-grouping';

export const STAGE_2_DELAY_MS = 0;
export const STAGE_3_DELAY_MS = 100;
export const STAGE_4_DELAY_MS = 3000;
export const RECENT_CHATS_PREFETCHED = 10;
const PAGE_SIZE = 10;
/**
 * A board column on a desktop screen holds about two pages, and a column not filled asks for its
 * next page once painted: asked in one request here, it is full when the loading screen fades.
 */
export const BOARD_FIRST_PAGES = 2;
const DUE_DATE_BUCKETS = ['today', 'next7days', 'overdue', 'later', 'unassigned'] as const;

/** The part of the GraphQL client the prefetch uses. */
export interface PrefetchClient {
  query: (options: {
    query: DocumentNode;
    variables?: OperationVariables;
    fetchPolicy?: 'network-only';
    context?: { silentError?: boolean };
  }) => Promise<{ data?: unknown }>;
  readQuery: (options: { query: DocumentNode; variables?: OperationVariables }) => unknown;
}

export interface PrefetchEnv {
  path: string;
  signedIn: boolean;
  storage: Pick<Storage, 'getItem'>;
  /**
   * Settles once the first screen is on screen. The later stages count their delays from then:
   * started earlier, their requests and cache writes take the main thread from that paint.
   */
  firstPaint?: Promise<unknown>;
}

/** The current address, the session cookie and local storage. */
export function defaultPrefetchEnv(): PrefetchEnv {
  return { path: window.location.pathname, signedIn: getCookie('user') !== null, storage: window.localStorage };
}

type Row = { id: string; lastMessage?: string | null; createdAt?: string | null; isPersonal?: boolean | null };
type ChatScope = 'privat' | 'project' | 'task' | 'meetingroom' | 'ai';

function rows(data: unknown, field: string): Row[] {
  const list = (data as Record<string, unknown> | null | undefined)?.[field];
  return Array.isArray(list) ? (list as Row[]).filter((r) => r && typeof r.id === 'string') : [];
}

function forSpace(spaceId: string | undefined): OperationVariables {
  return spaceId ? { project: spaceId } : {};
}

/**
 * Loads the data the dashboard shows first, in stages: what the first paint needs (awaited), then,
 * once that paint is done, the side panels, the rest of the route's lists and the messages of the
 * most recent chats. Returns false when skipped or when the team could not be read.
 */
export async function prefetchInitialData(client: PrefetchClient, env: PrefetchEnv = defaultPrefetchEnv()): Promise<boolean> {
  const { path } = env;
  if (!env.signedIn || path.includes('meetingroom') || path.includes('doceditor')) return false;

  const spaceId = spaceIdFromPath(path);
  const category = categoryFromPath(path);
  const grouping = effectiveTaskGrouping(spaceId, category, env.storage);
  // A warm-up the user did not ask for: its failures are the views' business, never a toast.
  const fetch = (query: DocumentNode, variables?: OperationVariables) =>
    client.query({ query, variables, fetchPolicy: 'network-only', context: { silentError: true } });
  const quietly = (request: Promise<unknown>) => request.catch(() => undefined);
  const readCache = (query: DocumentNode, variables?: OperationVariables): unknown => {
    try {
      return client.readQuery({ query, variables });
    } catch {
      return null;
    }
  };

  // Stage 1: awaited; every request may fail on its own.
  const teamRequest = fetch(GET_TEAM);
  const projectsRequest = fetch(GET_PROJECTS);
  const stage1: Array<Promise<unknown>> = [fetch(GET_USER), teamRequest, projectsRequest, fetch(GET_USERS), fetch(GET_PRIVATS)];
  // Only the chats screen shows the task chats; elsewhere this slow list (every task with a chat)
  // would hold the loading screen for nothing.
  const chatsFirst = mainViewFor(path, category) === 'ChatFull';
  let tasksChatRequest: Promise<unknown> | undefined;
  if (chatsFirst) {
    tasksChatRequest = quietly(fetch(GET_TASKS_CHAT));
    stage1.push(tasksChatRequest);
  }
  const statesAsked = new Set<string>();
  if (category === 'tasks') {
    if (spaceId && grouping === 'duedate') {
      for (const duedate of DUE_DATE_BUCKETS) {
        stage1.push(fetch(GET_TASKS, { project: spaceId, duedate, first: PAGE_SIZE, skip: 0 }));
      }
    } else if (spaceId && grouping === 'section') {
      // The board opens on its columns' first pages. The space is known from the address, so its
      // states need not wait for the list of spaces.
      const states = quietly(fetch(GET_STATES_PROJECT, { project: spaceId }));
      statesAsked.add(spaceId);
      stage1.push(
        states.then(() =>
          Promise.all(
            rows(readCache(GET_STATES_PROJECT, { project: spaceId }), 'getStatesProject').map((state) =>
              quietly(fetch(GET_TASKS, { project: spaceId, stateProject: state.id, first: PAGE_SIZE * BOARD_FIRST_PAGES, skip: 0 })),
            ),
          ),
        ),
      );
    }
  } else if (category === 'files') {
    stage1.push(fetch(GET_FILES, forSpace(spaceId)));
    if (spaceId) {
      stage1.push(fetch(GET_FOLDERS, { type: 'files', project: spaceId }));
      stage1.push(fetch(GET_FOLDERS, { type: 'docs', project: spaceId }));
    }
  } else if (category === 'docs') {
    stage1.push(fetch(GET_WALLS, forSpace(spaceId)));
  } else {
    stage1.push(fetch(GET_FILES, forSpace(spaceId)));
    stage1.push(fetch(GET_WALLS, forSpace(spaceId)));
    stage1.push(fetch(GET_TASKS, { duedate: 'recently', first: PAGE_SIZE, skip: 0 }));
  }
  await Promise.all(stage1.map(quietly));

  const team = await teamRequest.then(
    () => true,
    () => false,
  );
  if (!team) return false;

  const projects = await projectsRequest.then((r) => rows(r.data, 'getProjects'), () => [] as Row[]);
  for (const project of projects) {
    if (!statesAsked.has(project.id)) void quietly(fetch(GET_STATES_PROJECT, { project: project.id }));
  }

  const startLaterStages = () => {
    setTimeout(() => {
      tasksChatRequest ??= quietly(fetch(GET_TASKS_CHAT));
      for (const [query, variables] of [
        [GET_AI_CONVERSATIONS, undefined],
        [GET_NOTIFICATIONS, { first: 20 }],
        [GET_EVENTS, undefined],
        [GET_VIDEOCALLS, undefined],
        [GET_TEAMS, undefined],
      ] as const) {
        void quietly(fetch(query, variables));
      }
    }, STAGE_2_DELAY_MS);

    setTimeout(() => {
      void quietly(fetch(GET_FILES, forSpace(spaceId)));
      void quietly(fetch(GET_WALLS, forSpace(spaceId)));
      if (!spaceId) return;
      void quietly(fetch(GET_FILES));
      void quietly(fetch(GET_USERS, { project: spaceId }));
      void quietly(fetch(GET_FOLDERS, { type: 'files', project: spaceId }));
      void quietly(fetch(GET_FOLDERS, { type: 'docs', project: spaceId }));
      void quietly(fetch(GET_TAGS, { project: spaceId }));
    }, STAGE_3_DELAY_MS);

    setTimeout(() => {
      // The task chats are among the candidates; their list was asked for in stage 2 or before.
      void (tasksChatRequest ?? Promise.resolve())
        .then(() => prefetchRecentMessages(fetch, readCache))
        .catch(() => undefined);
    }, STAGE_4_DELAY_MS);
  };
  void (env.firstPaint ?? Promise.resolve()).then(startLaterStages, startLaterStages);
  return true;
}

type Candidate = { id: string; scope: ChatScope; last: string };

/** The cached chats with the newest last messages, newest first. */
export function recentChats(readCache: (query: DocumentNode) => unknown, limit = RECENT_CHATS_PREFETCHED): Candidate[] {
  const candidates: Candidate[] = [];
  for (const p of rows(readCache(GET_PRIVATS), 'getPrivats')) {
    if (p.lastMessage) candidates.push({ id: p.id, scope: 'privat', last: p.lastMessage });
  }
  for (const s of rows(readCache(GET_PROJECTS), 'getProjects')) {
    if (!s.isPersonal && s.lastMessage) candidates.push({ id: s.id, scope: 'project', last: s.lastMessage });
  }
  for (const t of rows(readCache(GET_TASKS_CHAT), 'getTasksNew')) {
    if (t.lastMessage && t.lastMessage !== t.createdAt) candidates.push({ id: t.id, scope: 'task', last: t.lastMessage });
  }
  for (const a of rows(readCache(GET_AI_CONVERSATIONS), 'getAiConversations')) {
    const last = a.lastMessage ?? a.createdAt;
    if (last) candidates.push({ id: a.id, scope: 'ai', last });
  }
  for (const m of rows(readCache(GET_MEETINGROOMS), 'getMeetingrooms')) {
    if (m.lastMessage) candidates.push({ id: m.id, scope: 'meetingroom', last: m.lastMessage });
  }
  return candidates.sort((a, b) => (a.last < b.last ? 1 : a.last > b.last ? -1 : 0)).slice(0, limit);
}

async function prefetchRecentMessages(
  fetch: (query: DocumentNode, variables?: OperationVariables) => Promise<unknown>,
  readCache: (query: DocumentNode) => unknown,
): Promise<void> {
  for (const chat of recentChats(readCache)) {
    const request =
      chat.scope === 'ai' ? fetch(GET_AI_MESSAGES, { aiconversation: chat.id }) : fetch(GET_MESSAGES, { [chat.scope]: chat.id });
    await request.catch(() => undefined);
  }
}
