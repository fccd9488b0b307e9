import type { Cache, InMemoryCache } from '@apollo/client';
import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { getOperationName } from '@apollo/client/utilities';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { clearCookies, setSignedIn } from 'src/test-support';
import { EDI_TASK, GET_PROJECTS, GET_STATES_PROJECT, GET_TAGS, GET_TASKS, GET_USER, GET_USERS } from 'src/js/queries';
import type { Task } from 'src/js/types';
import { ThemeProvider } from 'src/tessel';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { TasksScreen } from './TasksScreen';

const me = { __typename: 'User', id: 'u1', firstname: 'Ann', lastname: 'Lee', email: 'a@x', profileImg: null, isAuth: true };
const spaces = [
  { __typename: 'Project', id: 'me', name: 'Mine', position: 0, isPersonal: true, users: [{ __typename: 'User', id: 'u1', isAuth: true }] },
  { __typename: 'Project', id: 'p1', name: 'Web App', position: 1, isPersonal: false, users: [{ __typename: 'User', id: 'u1', isAuth: true }] },
  { __typename: 'Project', id: 'p2', name: 'Ops', position: 2, isPersonal: false, users: [{ __typename: 'User', id: 'u1', isAuth: true }] },
];
const statesOf = (space: string) => [
  { __typename: 'StateProject', id: `${space}-open`, value: 'Backlog', position: 1, icon: 1 },
  { __typename: 'StateProject', id: `${space}-done`, value: 'Completed', position: 2, icon: 4 },
];

function task(id: string, space: string, state: string): Task {
  return {
    __typename: 'Task', id, idCode: id.slice(1), name: `Task ${id}`, color: '#fff', positionSection: Number(id.slice(1)), positionDuedate: 1, positionAsignee: 1,
    userPosition: 0, updatedAt: '2026-01-01T00:00:00.000Z', deadline: null, parentTask: null, sprint: null, tags: [], priority: null,
    stateProject: { __typename: 'StateProject', id: state, icon: 1, value: state.endsWith('done') ? 'Completed' : 'Backlog' },
    files: [], users: [{ __typename: 'User', id: 'u1' }], followers: [], project: { __typename: 'Project', id: space }, completedAt: null,
    recurrentFrequency: null, recurrentAmount: null, createdAt: '2026-01-01T00:00:00.000Z', unread: 0, isTemplate: false, deletedAt: null,
  };
}

/**
 * A list view on a space's page (`p1`), its sections the space's states, or on the overview,
 * whose sections are due dates: every task below has none.
 */
function mocks(route: 'p1' | 'overview', open: Task[], done: Task[]): MockedResponse[] {
  const many = (request: MockedResponse['request'], result: MockedResponse['result']): MockedResponse => ({ request, result, maxUsageCount: 50 });
  const page = (scope: Record<string, string>, tasks: Task[]) => many({ query: GET_TASKS, variables: { ...scope, first: 10, skip: 0 } }, { data: { getTasksNew: tasks } });
  const sections =
    route === 'p1'
      ? [page({ project: 'p1', stateProject: 'p1-open' }, open), page({ project: 'p1', stateProject: 'p1-done' }, done)]
      : ['today', 'next7days', 'overdue', 'later', 'unassigned'].map((duedate) => page({ duedate }, duedate === 'unassigned' ? [...open, ...done] : []));
  return [
    many({ query: GET_USER }, { data: { getUser: me } }),
    many({ query: GET_USERS }, { data: { getUsers: [me] } }),
    many({ query: GET_PROJECTS }, { data: { getProjects: spaces } }),
    ...spaces.map((s) => many({ query: GET_STATES_PROJECT, variables: { project: s.id } }, { data: { getStatesProject: statesOf(s.id) } })),
    ...spaces.map((s) => many({ query: GET_TAGS, variables: { project: s.id } }, { data: { getTags: [] } })),
    ...sections,
  ];
}

/** Cache watches alive now, by operation: every query a mounted component keeps up to date. */
function countWatches(cache: InMemoryCache): Map<string, number> {
  const live = new Map<string, number>();
  const watch = cache.watch.bind(cache);
  cache.watch = (options: Cache.WatchOptions) => {
    const name = getOperationName(options.query) ?? '';
    live.set(name, (live.get(name) ?? 0) + 1);
    const stop = watch(options);
    return () => {
      live.set(name, (live.get(name) ?? 0) - 1);
      stop();
    };
  };
  return live;
}

function renderList(route: 'p1' | 'overview', open: Task[], done: Task[], extra: MockedResponse[] = []) {
  setSignedIn(true);
  localStorage.setItem(`filters_${route}_tasks`, JSON.stringify({ grid: false, completed: 'all' }));
  const cache = createCache();
  const watches = countWatches(cache);
  render(
    <ThemeProvider>
      <MockedProvider mocks={[...mocks(route, open, done), ...extra]} cache={cache} showWarnings={false}>
        <MemoryRouter initialEntries={[`/${route}/tasks`]}>
          <Routes>
            <Route path="/:project/:category?/:id?" element={<TasksScreen />} />
          </Routes>
        </MemoryRouter>
      </MockedProvider>
    </ThemeProvider>,
  );
  return watches;
}

const spread = (count: number, space: string, state: string) => Array.from({ length: count }, (_, i) => task(`t${i + 1}`, space, state));

/** The operations of an edit, held unanswered so the test reads what was sent. */
function heldEdits(): { sent: Record<string, unknown>[]; mock: MockedResponse } {
  const sent: Record<string, unknown>[] = [];
  const mock: MockedResponse = {
    request: { query: EDI_TASK },
    variableMatcher: (variables) => {
      sent.push(variables);
      return true;
    },
    delay: 60_000,
    result: { data: { ediTask: null } },
    maxUsageCount: 5,
  };
  return { sent, mock };
}

beforeAll(() => {
  initTranslations('en');
});

afterEach(() => {
  cleanup();
  clearCookies();
  localStorage.clear();
});

describe('task list rows', () => {
  it.each([
    ['a space', 'p1' as const, (n: number) => spread(n, 'p1', 'p1-open')],
    ['the overview, rows from two spaces', 'overview' as const, (n: number) => spread(n, 'p1', 'p1-open').map((t, i) => (i % 2 ? task(t.id, 'p2', 'p2-open') : t))],
  ])('on %s, the states and the current user are watched as often for 40 rows as for 2', async (_name, route, tasks) => {
    const watched = async (rows: number) => {
      const watches = renderList(route, tasks(rows), []);
      await waitFor(() => expect(screen.getAllByTestId('task-row')).toHaveLength(rows));
      await waitFor(() => expect(screen.getAllByTestId('task-complete')).toHaveLength(rows));
      const counts = { states: watches.get('GetStatesProject'), user: watches.get('GetUser') };
      cleanup();
      return counts;
    };
    const few = await watched(2);
    const many = await watched(40);
    expect(few.states).toBeGreaterThan(0);
    expect(many).toEqual(few);
  });

  it.each([
    ['completes an open task of the space', 'p1' as const, task('t1', 'p1', 'p1-open'), 'p1-done'],
    ['reopens a completed task into the first state', 'p1' as const, task('t1', 'p1', 'p1-done'), 'p1-open'],
    ['completes a task of another space with that space\'s states', 'overview' as const, task('t1', 'p2', 'p2-open'), 'p2-done'],
  ])('the complete button %s, without opening it', async (_name, route, subject, expected) => {
    const { sent, mock } = heldEdits();
    const open = subject.stateProject?.id?.endsWith('open') ? [subject, task('t2', 'p1', 'p1-open')] : [];
    const done = open.length ? [] : [subject];
    renderList(route, open, done, [mock]);
    const row = await waitFor(() => screen.getAllByTestId('task-row').find((r) => r.getAttribute('data-task-id') === 't1')!);
    const button = await waitFor(() => within(row).getByTestId('task-complete'));
    await act(async () => {
      fireEvent.click(button);
    });
    expect(sent).toEqual([expect.objectContaining({ id: 't1', stateProject: expected })]);
    expect(screen.queryByTestId('task-dialog')).toBeNull();
  });
});
