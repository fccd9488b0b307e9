import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { beforeAll, describe, expect, it } from 'vitest';
import 'src/test-support';
import { EDI_TASK, GET_STATES_PROJECT } from 'src/js/queries';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { entersFinishingState, useTaskUpdate } from './use-task-update';

beforeAll(() => {
  initTranslations('en');
});

describe('moving a task to another space', () => {
  it('sends the target space\'s default state with the move, so the task lands in a column there', async () => {
    const targetStates = [
      { __typename: 'StateProject', id: 'x1', value: 'Todo', position: 1, icon: 3 },
      { __typename: 'StateProject', id: 'x2', value: 'Backlog', position: 2, icon: 1 },
    ];
    let sent: Record<string, unknown> | null = null;
    const mocks: MockedResponse[] = [
      { request: { query: GET_STATES_PROJECT, variables: { project: 'p2' } }, result: { data: { getStatesProject: targetStates } } },
      {
        request: { query: EDI_TASK },
        variableMatcher: (variables) => {
          sent = variables;
          return true;
        },
        result: { data: { ediTask: null } },
      },
    ];
    const wrapper = ({ children }: { children: ReactNode }) => (
      <MemoryRouter>
        <MockedProvider mocks={mocks} cache={createCache()} showWarnings={false}>
          {children}
        </MockedProvider>
      </MemoryRouter>
    );
    const { result } = renderHook(() => useTaskUpdate(), { wrapper });
    await act(async () => {
      await result.current.moveProject({ id: 't1' }, { id: 'p2', name: 'Target', isPersonal: false });
    });
    expect(sent).toEqual({ id: 't1', project: 'p2', sprint: null, stateProject: 'x2' });
  });
});

describe('celebration', () => {
  const board = [
    { id: 'a', value: 'Todo', position: 1 },
    { id: 'b', value: 'Shipped', position: 2 },
  ];
  it.each([
    ['into the last column of a board without finishing names', { id: 'a', value: 'Todo' }, { id: 'b', value: 'Shipped' }, true],
    ['out of it', { id: 'b', value: 'Shipped' }, { id: 'a', value: 'Todo' }, false],
    ['staying in it', { id: 'b', value: 'Shipped' }, { id: 'b', value: 'Shipped' }, false],
    ['into a state named Done elsewhere', { id: 'q', value: 'Open' }, { id: 'z', value: 'Done' }, true],
    ['from Done into Completed', { id: 'z', value: 'Done' }, { id: 'y', value: 'Completed' }, false],
  ])('%s', (_name, from, to, expected) => {
    expect(entersFinishingState(from, to, board, [])).toBe(expected);
  });
});
