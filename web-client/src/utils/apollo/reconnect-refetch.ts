import type { ApolloClient } from '@apollo/client';

/**
 * The first socket open follows the start-up prefetch, so it refetches nothing; every later open
 * is a reconnection, after which events published while the socket was down would be missing
 * from the cache unless the watched queries are asked again.
 */
export function createReconnectRefetch(getClient: () => ApolloClient<unknown> | null): () => void {
  let opens = 0;
  return () => {
    opens += 1;
    if (opens === 1) return;
    const client = getClient();
    if (!client) return;
    client.refetchQueries({ include: 'active' }).catch((error: unknown) => {
      console.warn('Refetch after reconnection failed:', error);
    });
  };
}
