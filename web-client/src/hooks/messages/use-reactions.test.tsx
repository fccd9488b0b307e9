import { ApolloClient, ApolloLink, ApolloProvider, Observable, gql, type FetchResult } from '@apollo/client';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { clearCookies, setSignedIn } from 'src/test-support';
import { GET_USER } from 'src/js/queries';
import type { Message } from 'src/js/types';
import { createCache } from 'src/utils/apollo/create-cache';
import { useReactions } from './use-reactions';

/** A server that answers each reaction operation only when told to, with stored ids r1, r2, ... */
function slowServer() {
  const sent: string[] = [];
  const waiting: Array<() => void> = [];
  let stored = 0;
  const link = new ApolloLink(
    (operation) =>
      new Observable<FetchResult>((observer) => {
        const { operationName, variables } = operation;
        sent.push(operationName === 'DelReaction' ? `DelReaction ${variables.id}` : operationName);
        waiting.push(() => {
          if (operationName === 'SetReaction') {
            stored += 1;
            observer.next({ data: { setReaction: { __typename: 'Reaction', id: `r${stored}`, emoji: variables.emoji, user: { __typename: 'User', id: 'u1' }, message: { __typename: 'Message', id: variables.messageId } } } });
          } else if (String(variables.id).startsWith('temp-')) {
            observer.next({ errors: [{ message: 'Reaction not found' }] });
          } else {
            observer.next({ data: { delReaction: { __typename: 'Reaction', id: variables.id } } });
          }
          observer.complete();
        });
      }),
  );
  const client = new ApolloClient({ cache: createCache(), link });
  client.cache.writeQuery({ query: GET_USER, data: { getUser: ME } });
  client.cache.writeFragment({ id: 'Message:m1', fragment: SHOWN, data: { __typename: 'Message', id: 'm1', reactions: [] } });
  const settle = () => act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  const answerAll = async () => {
    for (await settle(); waiting.length; await settle()) waiting.shift()!();
  };
  /** The message as the list shows it at this moment, optimistic reactions included. */
  const shown = () => client.cache.readFragment<Message>({ id: 'Message:m1', fragment: SHOWN, optimistic: true })!;
  const wrapper = ({ children }: { children: ReactNode }) => <ApolloProvider client={client}>{children}</ApolloProvider>;
  return { sent, answerAll, shown, wrapper };
}

const SHOWN = gql`
  fragment ShownReactions on Message {
    id
    reactions {
      id
      emoji
      user {
        id
      }
    }
  }
`;

const ME = {
  __typename: 'User', id: 'u1', email: 'a@b.c', language: 'en', theme: null, settings: [], firstname: 'Ada', lastname: 'L',
  role: null, profileImg: null, logged: null, login: null, createdAt: null, deviceId: null, onboardingChecklist: null,
};

afterEach(() => clearCookies());

describe('toggling a reaction again before the server answered', () => {
  it.each([
    ['a second click removes the stored reaction once it exists', 2, ['SetReaction', 'DelReaction r1']],
    ['a third click adds it again after the removal', 3, ['SetReaction', 'DelReaction r1', 'SetReaction']],
  ])('%s', async (_name, clicks, expected) => {
    setSignedIn(true);
    const { sent, answerAll, shown, wrapper } = slowServer();
    const { result } = renderHook(() => useReactions(), { wrapper });
    // Each click sees the message as shown then: from the second on, with the temporary reaction.
    for (let i = 0; i < clicks; i += 1) act(() => result.current.toggleReaction(shown(), '👍'));
    await answerAll();
    expect(sent).toEqual(expected);
    expect(sent.some((op) => op.includes('temp-'))).toBe(false);
  });
});
