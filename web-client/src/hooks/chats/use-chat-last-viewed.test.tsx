import { ApolloClient, ApolloLink, ApolloProvider, Observable, gql, type FetchResult } from '@apollo/client';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import 'src/test-support';
import { setRecountTarget, UNREAD_RECOUNT_DELAY_MS } from 'src/hooks/use-subscriptions-recount';
import { createCache } from 'src/utils/apollo/create-cache';
import { useChatLastViewed } from './use-chat-last-viewed';

const PRIVATS = gql`
  query Privats {
    getPrivats {
      id
      unread
    }
  }
`;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  setRecountTarget(null);
  vi.useRealTimers();
});

describe('marking a chat read', () => {
  it.each([
    ['the server agrees', { data: { lastViewed: true } }, 2],
    ['the server refuses', { errors: [{ message: 'Not a member of this chat' }] }, 5],
  ])('recounts the totals shown in the title and page icon when %s', async (_name, answer, total) => {
    const link = new ApolloLink(
      () =>
        new Observable<FetchResult>((observer) => {
          setTimeout(() => {
            observer.next(answer as FetchResult);
            observer.complete();
          }, 1000);
        }),
    );
    const client = new ApolloClient({ cache: createCache(), link });
    client.writeQuery({
      query: PRIVATS,
      data: { getPrivats: [{ __typename: 'Privat', id: 'c1', unread: 3 }, { __typename: 'Privat', id: 'c2', unread: 2 }] },
    });
    const published: number[] = [];
    setRecountTarget({ client, activeChatIds: () => [], publish: (n) => published.push(n) });
    const wrapper = ({ children }: { children: ReactNode }) => <ApolloProvider client={client}>{children}</ApolloProvider>;
    const { result } = renderHook(() => useChatLastViewed(), { wrapper });

    act(() => result.current({ kind: 'privat', id: 'c1' }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(UNREAD_RECOUNT_DELAY_MS);
    });
    expect(published).toEqual([2]);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000 + UNREAD_RECOUNT_DELAY_MS);
    });
    expect(published.at(-1)).toBe(total);
  });
});
