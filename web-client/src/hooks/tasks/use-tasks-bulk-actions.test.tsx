import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { act, renderHook } from '@testing-library/react';
import { GraphQLError } from 'graphql';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import 'src/test-support';
import { EDI_TASK, GET_TASKS } from 'src/js/queries';
import type { Task } from 'src/js/types';
import type { ToastParams } from 'src/tessel';
import { listenForToasts } from 'src/tessel/providers/toast-events';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { sharedSpace, useTasksBulkActions } from './use-tasks-bulk-actions';

function task(id: string, project = 'p1'): Task {
  return {
    __typename: 'Task',
    id,
    idCode: id,
    name: `Task ${id}`,
    color: '#fff',
    positionSection: 1,
    positionDuedate: 1,
    positionAsignee: 1,
    userPosition: 0,
    updatedAt: '2026-01-01T00:00:00.000Z',
    deadline: null,
    parentTask: null,
    sprint: null,
    tags: [],
    priority: null,
    stateProject: { __typename: 'StateProject', id: 's1', icon: 1, value: 'Todo' },
    files: [],
    users: [],
    followers: [],
    project: { __typename: 'Project', id: project },
    completedAt: null,
    recurrentFrequency: null,
    recurrentAmount: null,
    createdAt: '2026-01-01T00:00:00.000Z',
    unread: 0,
    isTemplate: false,
    deletedAt: null,
  };
}

beforeAll(() => {
  initTranslations('en');
});

let stopListening: (() => void) | null = null;
afterEach(() => stopListening?.());

describe('bulk actions', () => {
  it('report how many edits actually failed, and the cache keeps the failed task as it was', async () => {
    const tasks = [task('a'), task('b'), task('c')];
    const cache = createCache();
    cache.writeQuery({ query: GET_TASKS, variables: { project: 'p1', stateProject: 's1' }, data: { getTasksNew: tasks } });
    const answer = (id: string, ok: boolean): MockedResponse => ({
      request: { query: EDI_TASK, variables: { id, priority: 3 } },
      result: ok ? { data: { ediTask: { ...task(id), priority: 3 } } } : { errors: [new GraphQLError('refused')] },
    });
    const mocks = [answer('a', true), answer('b', false), answer('c', true)];
    const wrapper = ({ children }: { children: ReactNode }) => (
      <MemoryRouter>
        <MockedProvider mocks={mocks} cache={cache} showWarnings={false}>
          {children}
        </MockedProvider>
      </MemoryRouter>
    );
    const toasts: ToastParams[] = [];
    stopListening = listenForToasts((t) => toasts.push(t));
    let cleared = 0;
    const { result } = renderHook(() => useTasksBulkActions(tasks, () => (cleared += 1)), { wrapper });

    let outcome: { total: number; failed: number } | undefined;
    await act(async () => {
      outcome = await result.current.setPriority(3);
    });

    expect(outcome).toEqual({ total: 3, failed: 1 });
    expect(toasts.at(-1)).toMatchObject({ variant: 'error', title: '1 of 3 Tasks failed' });
    expect(cleared).toBe(1);
    const read = cache.readQuery<{ getTasksNew: Task[] }>({ query: GET_TASKS, variables: { project: 'p1', stateProject: 's1' } });
    expect(read?.getTasksNew.map((t) => [t.id, t.priority])).toEqual([
      ['a', 3],
      ['b', null],
      ['c', 3],
    ]);
  });

  it('offer state and list changes only when every selected task shares one space', () => {
    expect(sharedSpace([task('a', 'p1'), task('b', 'p1')])).toBe('p1');
    expect(sharedSpace([task('a', 'p1'), task('b', 'p2')])).toBeNull();
    expect(sharedSpace([])).toBeNull();
  });
});
