import { ApolloClient, ApolloLink, HttpLink, split, type NormalizedCacheObject } from '@apollo/client';
import { GraphQLWsLink } from '@apollo/client/link/subscriptions';
import { getMainDefinition } from '@apollo/client/utilities';
import { createElement } from 'react';
import type { Client } from 'graphql-ws';
import { createErrorLink, type ErrorLinkDeps } from 'src/utils/apollo/error-link';
import { createCacheWithPersistence } from 'src/utils/apollo/cache-persistence';
import { createReconnectRefetch } from 'src/utils/apollo/reconnect-refetch';
import { refreshToken } from 'src/utils/apollo/refresh-token';
import { createWsClient } from 'src/utils/apollo/ws-client';
import { dispatchToast } from 'src/tessel/providers/toast-events';
import { QvMark } from 'src/tessel/components/QvMark';
import { graphqlHttpUrl, graphqlWsUrl } from './config';

export type QvApolloClient = ApolloClient<NormalizedCacheObject>;

let leavingFor: string | null = null;

const defaultErrorDeps: ErrorLinkDeps = {
  refreshToken: () => refreshToken(),
  // Operations failing together (a refused refresh fails all that waited on it) leave once.
  navigate: (path) => {
    if (leavingFor === path) return;
    leavingFor = path;
    window.location.assign(`${window.location.origin}${path}`);
  },
  toast: (message) => dispatchToast({ variant: 'info', icon: createElement(QvMark, { size: 20 }), title: '', description: message }),
  currentPath: () => window.location.pathname,
};

function isSubscription({ query }: { query: Parameters<typeof getMainDefinition>[0] }): boolean {
  const definition = getMainDefinition(query);
  return definition.kind === 'OperationDefinition' && definition.operation === 'subscription';
}

/** Error handling first, then subscriptions to the socket and everything else over HTTP. */
export function createApolloLinks(
  onConnected: () => void,
  errorDeps: Partial<ErrorLinkDeps> = {},
): { link: ApolloLink; wsClient: Client } {
  const wsClient = createWsClient({ url: graphqlWsUrl, onOpen: onConnected });
  const httpLink = new HttpLink({ uri: graphqlHttpUrl, credentials: 'include' });
  const transport = split(isSubscription, new GraphQLWsLink(wsClient), httpLink);
  return { link: ApolloLink.from([createErrorLink({ ...defaultErrorDeps, ...errorDeps }), transport]), wsClient };
}

/** Once per page load: the cache (persisted when installed), the transport chain and the client. */
export async function createApolloClient(): Promise<{ client: QvApolloClient; wsClient: Client }> {
  const cache = await createCacheWithPersistence();
  let client: QvApolloClient | null = null;
  const { link, wsClient } = createApolloLinks(createReconnectRefetch(() => client));
  client = new ApolloClient({ cache, link });
  return { client, wsClient };
}
