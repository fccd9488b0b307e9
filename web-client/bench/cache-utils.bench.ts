// @vitest-environment node
//
// Cache helpers and live updates on a large workspace: 10,000 cached tasks in 60 list variants
// (5 spaces, each with 4 state columns, 5 due-date columns and 3 assignee columns; every task
// sits in one list of each grouping of its space, so each list holds about 170 to 670 tasks).
//
//   npx vitest bench --run bench/cache-utils.bench.ts
//
// The record cache runs without its development checks (deep freezing, warnings) unless
// QV_BENCH_DEV=1, as in a production build.
import { ApolloClient, ApolloLink, Observable, gql, type FetchResult, type InMemoryCache } from '@apollo/client';
import { cacheSizes } from '@apollo/client/utilities';
import { bench, describe } from 'vitest';
import { GET_TASKS, SUB_TASK, TASK_SELECTION } from 'src/js/queries';
import type { DueDateCategory } from 'src/js/types';
import { buildSubtaskCountMap, findItemInCache } from 'src/utils/cache-utils/find-utils';
import { task } from 'src/utils/cache-utils/test-fixtures';
import { updateTaskCache } from 'src/utils/cache-utils/update-utils';
import { createCache } from 'src/utils/apollo/create-cache';
import { handleTask } from 'src/hooks/use-subscriptions-handlers';
import { cancelUnreadRecount } from 'src/hooks/use-subscriptions-recount';

if (process.env.QV_BENCH_DEV !== '1') (globalThis as { __DEV__?: boolean }).__DEV__ = false;

const TASKS = 10_000;
const SPACES = ['p0', 'p1', 'p2', 'p3', 'p4'];
const STATES = ['s0', 's1', 's2', 's3'];
const DUE: DueDateCategory[] = ['overdue', 'today', 'next7days', 'later', 'unassigned'];
const ASSIGNEES = [['u1'], ['u2'], ['u1', 'u2']];
const DAY = 24 * 60 * 60 * 1000;
const TASK_FRAGMENT = gql(`fragment BenchTask on Task { ${TASK_SELECTION} }`);

function deadlineFor(category: DueDateCategory): string | null {
  const now = Date.now();
  switch (category) {
    case 'overdue':
      return new Date(now - 3 * DAY).toISOString();
    case 'today':
      return new Date(new Date().setHours(23, 0, 0, 0)).toISOString();
    case 'next7days':
      return new Date(now + 3 * DAY).toISOString();
    case 'later':
      return new Date(now + 30 * DAY).toISOString();
    default:
      return null;
  }
}

type Variables = Record<string, unknown>;

function workspace(): { cache: InMemoryCache; variants: Variables[] } {
  const cache = createCache();
  const lists = new Map<string, { variables: Variables; tasks: ReturnType<typeof task>[] }>();
  const put = (variables: Variables, record: ReturnType<typeof task>) => {
    const key = JSON.stringify(variables);
    if (!lists.has(key)) lists.set(key, { variables, tasks: [] });
    lists.get(key)!.tasks.push(record);
  };
  for (let i = 0; i < TASKS; i += 1) {
    const project = SPACES[i % SPACES.length];
    const state = STATES[Math.floor(i / SPACES.length) % STATES.length];
    const due = DUE[Math.floor(i / 20) % DUE.length];
    const users = ASSIGNEES[Math.floor(i / 100) % ASSIGNEES.length];
    // Every fifth task is a subtask of the task before it.
    const parent = i % 5 === 4 ? `t${i - 1}` : null;
    const record = task(`t${i}`, { project, state, users, deadline: deadlineFor(due), parent, position: i });
    put({ project, stateProject: state }, record);
    put({ project, duedate: due }, record);
    put({ project, assignees: users }, record);
  }
  for (const { variables, tasks } of lists.values()) cache.writeQuery({ query: GET_TASKS, variables, data: { getTasksNew: tasks } });
  const variants = [...lists.values()].map((l) => l.variables);
  if (variants.length !== 60) throw new Error(`expected 60 list variants, built ${variants.length}`);
  return { cache, variants };
}

/** A client over `cache` whose subscription deliveries the bench pushes, and the views it watches. */
function liveClient(cache: InMemoryCache, watched: Variables[]) {
  let push: (result: FetchResult) => void = () => undefined;
  const link = new ApolloLink(
    () =>
      new Observable<FetchResult>((observer) => {
        push = (result) => observer.next(result);
      }),
  );
  const client = new ApolloClient({ cache, link });
  for (const variables of watched) {
    client.watchQuery({ query: GET_TASKS, variables, fetchPolicy: 'cache-only' }).subscribe({ next: () => undefined });
  }
  let handled: () => void = () => undefined;
  // As the live updates do: stored together with the list updates, one broadcast per delivery.
  client.subscribe({ query: SUB_TASK, variables: { team: 'team1' }, fetchPolicy: 'no-cache' }).subscribe({
    next(result) {
      const record = (result.data as { subTask?: Record<string, unknown> } | null)?.subTask;
      if (record) {
        cache.batch({
          update: () => {
            cache.writeFragment({ id: `Task:${String(record.id)}`, fragment: TASK_FRAGMENT, data: record });
            handleTask(client, record);
          },
        });
      }
      cancelUnreadRecount();
      handled();
    },
  });
  let flip = false;
  return async () => {
    flip = !flip;
    const done = new Promise<void>((resolve) => {
      handled = resolve;
    });
    // Task t1 changes state, assignees and due date: it leaves three lists and joins three.
    const moved = task('t1', {
      project: 'p1',
      state: flip ? 's2' : 's0',
      users: flip ? ['u2'] : ['u1'],
      deadline: deadlineFor(flip ? 'today' : 'overdue'),
      position: 1,
    });
    push({ data: { subTask: moved } });
    await done;
  };
}

describe('cache helpers, 10,000 tasks in 60 lists', () => {
  const { cache } = workspace();
  let flip = false;
  bench('updateTaskCache: a task changes state (leaves one column, joins another)', () => {
    flip = !flip;
    updateTaskCache(cache, task('t0', { project: 'p0', state: flip ? 's1' : 's0', users: ['u1'], deadline: deadlineFor('overdue'), position: 0 }));
  });

  bench('buildSubtaskCountMap: one scan of the cache', () => {
    buildSubtaskCountMap(cache);
  });

  bench('findItemInCache: by direct key', () => {
    findItemInCache(cache, 't5000', 'Task');
  });

  bench('findItemInCache: by scan (no type name, not a chat type)', () => {
    findItemInCache(cache, 'u2');
  });
});

describe('one SubTask delivery to the broadcast, board of one space watched (4 columns)', () => {
  const { cache, variants } = workspace();
  const deliver = liveClient(
    cache,
    variants.filter((v) => v.project === 'p1' && 'stateProject' in v),
  );
  bench('SubTask delivery: stored, folded into the lists, broadcast to the board', deliver);
});

describe('one SubTask delivery to the broadcast, all 60 lists watched', () => {
  // Sixty watched lists of this size need more cached read results than the record cache keeps
  // by default (50,000 selection sets): with the default every broadcast evicts what the next
  // list needs and each delivery takes seconds. Raised here; see the report of this bench.
  if (process.env.QV_BENCH_DEFAULT_SIZES !== '1') {
    cacheSizes['inMemoryCache.executeSelectionSet'] = 500_000;
    cacheSizes['inMemoryCache.executeSubSelectedArray'] = 100_000;
  }
  const { cache, variants } = workspace();
  const deliver = liveClient(cache, variants);
  bench('SubTask delivery: stored, folded into the lists, broadcast to 60 lists', deliver, { iterations: 20, time: 0 });
});
