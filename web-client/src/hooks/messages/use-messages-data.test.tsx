import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import 'src/test-support';
import { GET_MESSAGES } from 'src/js/queries';
import type { Message } from 'src/js/types';
import { createCache } from 'src/utils/apollo/create-cache';
import { useMessagesData } from './use-messages-data';

function message(n: number): Message {
  return {
    __typename: 'Message', id: `m${n}`, body: `body ${n}`, type: 'text', author: { __typename: 'User', id: 'u1' } as Message['author'], file: null,
    createdAt: new Date(Date.UTC(2026, 0, 1, 0, 0, n)).toISOString(), privat: null, project: null,
    task: { __typename: 'Task', id: 't1', logo: null, name: 'Task', color: null } as Message['task'], meetingroom: null,
    entities: [], reactions: [], parent: null, replies: [], deletedAt: null,
  } as Message;
}

/** A chat of `total` messages served newest first, twenty at a time; every offset asked for is recorded. */
function serverOf(total: number) {
  const offsets: number[] = [];
  const mock: MockedResponse = {
    request: { query: GET_MESSAGES },
    variableMatcher: () => true,
    maxUsageCount: 20,
    result: (variables) => {
      const first = Number(variables.first ?? 0);
      offsets.push(first);
      const newestFirst = Array.from({ length: total }, (_, i) => message(total - 1 - i));
      return { data: { getMessages: newestFirst.slice(first, first + 20) } };
    },
  };
  return { offsets, mock };
}

function wrapperFor(mock: MockedResponse) {
  const cache = createCache();
  return ({ children }: { children: ReactNode }) => (
    <MockedProvider mocks={[mock]} cache={cache} showWarnings={false}>
      {children}
    </MockedProvider>
  );
}

describe('useMessagesData', () => {
  it.each([
    [19, false],
    [20, true],
  ])('a first page of %s messages says whether there may be more (%s)', async (total, more) => {
    document.cookie = 'user=%7B%22id%22%3A%22u1%22%7D';
    const { mock } = serverOf(total);
    const { result } = renderHook(() => useMessagesData({ kind: 'task', id: 't1' }), { wrapper: wrapperFor(mock) });
    await waitFor(() => expect(result.current.normalizedMessages).toHaveLength(total));
    expect(result.current.hasMore).toBe(more);
  });

  it('pages by twenty until a short page, merging older messages in order without repeats', async () => {
    document.cookie = 'user=%7B%22id%22%3A%22u1%22%7D';
    const { offsets, mock } = serverOf(45);
    const { result } = renderHook(() => useMessagesData({ kind: 'task', id: 't1' }), { wrapper: wrapperFor(mock) });
    await waitFor(() => expect(result.current.normalizedMessages).toHaveLength(20));
    await act(async () => {
      await result.current.fetchMoreMessages();
    });
    expect(result.current.hasMore).toBe(true);
    await act(async () => {
      await result.current.fetchMoreMessages();
    });
    expect(offsets).toEqual([0, 20, 40]);
    expect(result.current.hasMore).toBe(false);
    // The merged page reaches the view on a later render when the machine is busy.
    await waitFor(() =>
      expect(result.current.normalizedMessages.map((m) => m.id)).toEqual(Array.from({ length: 45 }, (_, i) => `m${i}`)),
    );
  });
});
