import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import 'src/test-support';
import { GET_TASKS } from 'src/js/queries';
import type { Task } from 'src/js/types';
import { createCache } from 'src/utils/apollo/create-cache';
import { useColumnTasks } from './use-column-tasks';

function task(n: number): Task {
  return {
    __typename: 'Task', id: `t${n}`, idCode: String(n), name: `Task ${n}`, color: '#fff', positionSection: n, positionDuedate: n, positionAsignee: n, userPosition: 0,
    updatedAt: '2026-01-01T00:00:00.000Z', deadline: null, parentTask: null, sprint: null, tags: [], priority: null,
    stateProject: { __typename: 'StateProject', id: 's1', icon: 1, value: 'Backlog' },
    files: [], users: [], followers: [], project: { __typename: 'Project', id: 'p1' }, completedAt: null,
    recurrentFrequency: null, recurrentAmount: null, createdAt: '2026-01-01T00:00:00.000Z', unread: 0, isTemplate: false, deletedAt: null,
  };
}

/** A column of 35 tasks served page by page; every `skip` asked for is recorded. */
function serverOf35() {
  const skips: number[] = [];
  const mock: MockedResponse = {
    request: { query: GET_TASKS },
    variableMatcher: () => true,
    maxUsageCount: 50,
    result: (variables) => {
      const skip = Number(variables.skip ?? 0);
      skips.push(skip);
      const rows = Array.from({ length: 35 }, (_, i) => task(i)).slice(skip, skip + Number(variables.first ?? 10));
      return { data: { getTasksNew: rows } };
    },
  };
  return { skips, mock };
}

describe('column paging', () => {
  it('after a refetch of the first page, the next page follows the tasks still listed instead of skipping some', async () => {
    const { skips, mock } = serverOf35();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <MockedProvider mocks={[mock]} cache={createCache()} showWarnings={false}>
        {children}
      </MockedProvider>
    );
    const { result } = renderHook(() => useColumnTasks({ projectId: 'p1', stateProject: 's1', filters: {} }), { wrapper });
    await waitFor(() => expect(result.current.rawTasks).toHaveLength(10));
    await act(() => result.current.loadMore());
    await waitFor(() => expect(result.current.rawTasks).toHaveLength(20));

    // A reconnection or a prefetch asks for the first page again: the cached list starts over.
    await act(async () => {
      await result.current.refetch();
    });
    await waitFor(() => expect(result.current.rawTasks).toHaveLength(10));

    await act(() => result.current.loadMore());
    await waitFor(() => expect(result.current.rawTasks).toHaveLength(20));
    expect(skips.filter((s) => s > 0)).toEqual([10, 10]);
    expect(result.current.rawTasks.map((t) => t.id)).toEqual(Array.from({ length: 20 }, (_, i) => `t${i}`));

    // Paging on to the end: a short page ends it. Each page is asked for once the previous one
    // is shown, as a list's end coming into view does.
    await act(() => result.current.loadMore());
    await waitFor(() => expect(result.current.rawTasks).toHaveLength(30));
    await act(() => result.current.loadMore());
    await waitFor(() => expect(result.current.rawTasks).toHaveLength(35));
    expect(result.current.hasMore).toBe(false);
  });

  it('two views of one column share its pages: the second asks for the page after those the first loaded', async () => {
    const { skips, mock } = serverOf35();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <MockedProvider mocks={[mock]} cache={createCache()} showWarnings={false}>
        {children}
      </MockedProvider>
    );
    const options = { projectId: 'p1', stateProject: 's1', filters: {} };
    const { result } = renderHook(() => [useColumnTasks(options), useColumnTasks(options)] as const, { wrapper });
    await waitFor(() => expect(result.current[1].rawTasks).toHaveLength(10));
    await act(() => result.current[0].loadMore());
    await waitFor(() => expect(result.current[1].rawTasks).toHaveLength(20));
    await act(() => result.current[1].loadMore());
    await waitFor(() => expect(result.current[1].rawTasks).toHaveLength(30));
    expect(skips.filter((s) => s > 0)).toEqual([10, 20]);
  });
});
