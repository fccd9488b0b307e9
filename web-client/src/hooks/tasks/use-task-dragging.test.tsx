import { ApolloClient, ApolloLink, ApolloProvider, Observable, type FetchResult } from '@apollo/client';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import 'src/test-support';
import { GET_STATES_PROJECT } from 'src/js/queries';
import type { BoardColumn } from 'src/js/types';
import { createCache } from 'src/utils/apollo/create-cache';
import { useTaskDragging } from './use-task-dragging';

const column = (id: string, position: number): BoardColumn => ({ __typename: 'StateProject', id, value: id, icon: 1, position });
const COLUMNS = [column('todo', 1), column('doing', 2), column('done', 3)];

type Answer = 'agrees' | 'refuses' | 'errs' | 'fails';

function setup(answer: Answer) {
  let reply: () => void = () => undefined;
  const link = new ApolloLink(
    () =>
      new Observable<FetchResult>((observer) => {
        reply = () => {
          if (answer === 'fails') observer.error(new Error('Failed to fetch'));
          else {
            if (answer === 'agrees') observer.next({ data: { updateStates: true } });
            if (answer === 'refuses') observer.next({ data: { updateStates: false } });
            if (answer === 'errs') observer.next({ data: { updateStates: null }, errors: [{ message: 'Not a member of this space' }] });
            observer.complete();
          }
        };
      }),
  );
  const client = new ApolloClient({ cache: createCache(), link });
  client.writeQuery({ query: GET_STATES_PROJECT, variables: { project: 'p1' }, data: { getStatesProject: COLUMNS } });
  const order = (optimistic: boolean) =>
    client
      .readQuery<{ getStatesProject: BoardColumn[] }>({ query: GET_STATES_PROJECT, variables: { project: 'p1' } }, optimistic)
      ?.getStatesProject.map((s) => s.id);
  const wrapper = ({ children }: { children: ReactNode }) => <ApolloProvider client={client}>{children}</ApolloProvider>;
  return { order, answer: () => reply(), wrapper };
}

describe('reordering the columns of a board', () => {
  it.each<[Answer, string[]]>([
    ['agrees', ['doing', 'done', 'todo']],
    ['refuses', ['todo', 'doing', 'done']],
    ['errs', ['todo', 'doing', 'done']],
    ['fails', ['todo', 'doing', 'done']],
  ])('shows the new order at once and keeps it only when the server %s', async (answer, after) => {
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { order, answer: reply, wrapper } = setup(answer);
    const { result } = renderHook(() => useTaskDragging({}, COLUMNS, 'p1', () => undefined), { wrapper });
    act(() => result.current.handleColumnDragEnd(0, 2));
    expect(order(true)).toEqual(['doing', 'done', 'todo']);
    await act(async () => {
      reply();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(order(true)).toEqual(after);
    quiet.mockRestore();
  });
});
