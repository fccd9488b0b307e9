import { ApolloClient, ApolloLink, InMemoryCache, Observable, gql } from '@apollo/client';
import { describe, expect, it } from 'vitest';
import { createReconnectRefetch } from './reconnect-refetch';

const QUERY = gql`
  query GetTeam {
    getTeam {
      id
    }
  }
`;

describe('refetch after reconnection', () => {
  it('asks every watched query again on each reopen, never on the first open', async () => {
    let requests = 0;
    const link = new ApolloLink(
      () =>
        new Observable((observer) => {
          requests += 1;
          observer.next({ data: { getTeam: { __typename: 'Team', id: 't' } } });
          observer.complete();
        }),
    );
    const client = new ApolloClient({ cache: new InMemoryCache(), link });
    const watched = client.watchQuery({ query: QUERY }).subscribe(() => undefined);
    await new Promise((r) => setTimeout(r, 0));
    expect(requests).toBe(1);

    const onOpen = createReconnectRefetch(() => client);
    const opens: number[] = [];
    for (let i = 0; i < 3; i += 1) {
      onOpen();
      await new Promise((r) => setTimeout(r, 0));
      opens.push(requests);
    }
    expect(opens).toEqual([1, 2, 3]);
    watched.unsubscribe();
  });
});
