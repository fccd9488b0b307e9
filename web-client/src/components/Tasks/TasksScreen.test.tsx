import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { clearCookies, setSignedIn } from 'src/test-support';
import { EDI_TASK, GET_PROJECTS, GET_STATES_PROJECT, GET_TAGS, GET_TASKS, GET_USER, GET_USERS, SET_TASK } from 'src/js/queries';
import type { Task } from 'src/js/types';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { ThemeProvider } from 'src/tessel';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { TasksScreen } from './TasksScreen';

const me = { __typename: 'User', id: 'u1', firstname: 'Ann', lastname: 'Lee', email: 'a@x', profileImg: null, isAuth: true };
const states = [
  { __typename: 'StateProject', id: 's1', value: 'Backlog', position: 1, icon: 1 },
  { __typename: 'StateProject', id: 's2', value: 'Completed', position: 2, icon: 4 },
];

function task(id: string, name: string, state: string, position: number): Task {
  return {
    __typename: 'Task', id, idCode: '1', name, color: '#fff', positionSection: position, positionDuedate: 1, positionAsignee: 1, userPosition: 0,
    updatedAt: '2026-01-01T00:00:00.000Z', deadline: null, parentTask: null, sprint: null, tags: [], priority: null,
    stateProject: { __typename: 'StateProject', id: state, icon: 1, value: state === 's1' ? 'Backlog' : 'Completed' },
    files: [], users: [{ __typename: 'User', id: 'u1' }], followers: [], project: { __typename: 'Project', id: 'p1' }, completedAt: null,
    recurrentFrequency: null, recurrentAmount: null, createdAt: '2026-01-01T00:00:00.000Z', unread: 0, isTemplate: false, deletedAt: null,
  };
}

function mocks(): MockedResponse[] {
  const many = (request: MockedResponse['request'], result: MockedResponse['result']): MockedResponse => ({ request, result, maxUsageCount: 20 });
  return [
    many({ query: GET_USER }, { data: { getUser: me } }),
    many({ query: GET_USERS }, { data: { getUsers: [me] } }),
    many({ query: GET_PROJECTS }, { data: { getProjects: [{ __typename: 'Project', id: 'p1', name: 'Web App', position: 1, isPersonal: false, users: [{ __typename: 'User', id: 'u1', isAuth: true }] }] } }),
    many({ query: GET_STATES_PROJECT, variables: { project: 'p1' } }, { data: { getStatesProject: states } }),
    many({ query: GET_TAGS, variables: { project: 'p1' } }, { data: { getTags: [] } }),
    many({ query: GET_TASKS, variables: { project: 'p1', stateProject: 's1', first: 10, skip: 0 } }, { data: { getTasksNew: [task('t2', 'Second', 's1', 2), task('t1', 'First', 's1', 1)] } }),
    many({ query: GET_TASKS, variables: { project: 'p1', stateProject: 's2', first: 10, skip: 0 } }, { data: { getTasksNew: [] } }),
  ];
}

beforeAll(() => {
  initTranslations('en');
});

afterEach(() => {
  vi.unstubAllGlobals();
  cleanup();
  clearCookies();
  localStorage.clear();
});

function renderScreen(extra: MockedResponse[] = []) {
  setSignedIn(true);
  const cache = createCache();
  render(
    <ThemeProvider>
      <MockedProvider mocks={[...mocks(), ...extra]} cache={cache} showWarnings={false}>
        <MemoryRouter initialEntries={['/p1/tasks']}>
          <Routes>
            <Route path="/:project/:category?/:id?" element={<TasksScreen />} />
          </Routes>
        </MemoryRouter>
      </MockedProvider>
    </ThemeProvider>,
  );
  return cache;
}

const columnOf = (name: string) => screen.getAllByTestId('task-column').find((c) => within(c).queryByText(name, { selector: '[data-testid="task-column-name"]' }))!;

describe('tasks board', () => {
  it('shows each state column with its tasks in position order', async () => {
    renderScreen();
    await waitFor(() => expect(screen.getAllByTestId('task-column')).toHaveLength(2));
    await waitFor(() => expect(within(columnOf('Backlog')).getAllByTestId('task-card-name').map((n) => n.textContent)).toEqual(['First', 'Second']));
    expect(within(columnOf('Completed')).queryAllByTestId('task-card')).toHaveLength(0);
    expect(within(columnOf('Backlog')).getAllByTestId('task-card')[0].textContent).toContain('WEB-1');
  });

  it('does not call a column empty before it came near the screen and loaded', async () => {
    // An observer that never reports: every column stays off screen.
    vi.stubGlobal('IntersectionObserver', class { observe() {} disconnect() {} });
    renderScreen();
    await waitFor(() => expect(screen.getAllByTestId('task-column')).toHaveLength(2));
    expect(screen.queryByText(/There are no tasks in/)).toBeNull();
    expect(within(columnOf('Backlog')).getByTestId('task-column-count').textContent).toBe('');
  });

  it('quick add puts the new card first at once, before the server answers', async () => {
    let sent: Record<string, unknown> | null = null;
    const answer: MockedResponse = {
      request: { query: SET_TASK },
      variableMatcher: (variables) => {
        sent = variables;
        return true;
      },
      delay: 60_000,
      result: { data: { setTask: null } },
    };
    renderScreen([answer]);
    await waitFor(() => expect(within(columnOf('Backlog')).getAllByTestId('task-card')).toHaveLength(2));
    fireEvent.click(within(columnOf('Backlog')).getByTestId('column-quick-add'));
    const input = within(columnOf('Backlog')).getByPlaceholderText('Task name...');
    await act(async () => {
      fireEvent.change(input, { target: { value: 'Brand new' } });
      fireEvent.keyDown(input, { key: 'Enter' });
    });
    await waitFor(() => expect(within(columnOf('Backlog')).getAllByTestId('task-card-name').map((n) => n.textContent)).toEqual(['Brand new', 'First', 'Second']));
    expect(sent).toMatchObject({ name: 'Brand new', stateProject: 's1', positionSection: 0, project: 'p1', users: ['u1'] });
    expect(typeof (sent as unknown as { id: string }).id).toBe('string');
    // The field stays open and empty for the next task.
    expect((input as HTMLInputElement).value).toBe('');
  });

  it('in the list view, a row changes its state through the kit menu with the state icons, without opening the task', async () => {
    localStorage.setItem('filters_p1_tasks', JSON.stringify({ grid: false }));
    let sent: Record<string, unknown> | null = null;
    const answer: MockedResponse = {
      request: { query: EDI_TASK },
      variableMatcher: (variables) => {
        sent = variables;
        return true;
      },
      delay: 60_000,
      result: { data: { ediTask: null } },
    };
    renderScreen([answer]);
    await waitFor(() => expect(screen.getAllByTestId('task-row')).toHaveLength(2));
    const list = screen.getByTestId('task-list');
    expect(list.querySelector('select, input[type="checkbox"]')).toBeNull();
    const row = screen.getAllByTestId('task-row').find((r) => r.getAttribute('data-task-id') === 't1')!;
    const trigger = within(row).getByTestId('task-row-state');
    expect(trigger.textContent).toContain('Backlog');
    expect(trigger.querySelector('.qv-state-dot')).not.toBeNull();
    fireEvent.pointerDown(trigger, { button: 0, pointerType: 'mouse' });
    const choice = await screen.findByRole('menuitemradio', { name: 'Completed' });
    expect(choice.querySelector('.qv-state-dot')).not.toBeNull();
    await act(async () => {
      fireEvent.click(choice);
    });
    expect(sent).toMatchObject({ id: 't1', stateProject: 's2' });
    expect(useDashboardStore.getState().modal).toBeUndefined();
  });
});
