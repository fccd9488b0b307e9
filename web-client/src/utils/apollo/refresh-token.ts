import { ApolloClient, HttpLink, InMemoryCache } from '@apollo/client';
import { REFRESH_TOKEN } from 'src/js/queries/session';
import { graphqlHttpUrl } from 'src/utils/startup/config';

let inFlight: Promise<void> | null = null;

/**
 * Asks the server for fresh session cookies. A throw-away client is used so the refresh neither
 * passes through the error handling that called it nor leaves anything in the shared cache.
 *
 * Operations that find the session expired at the same time share one refresh: the server
 * rotates the refresh token and treats a second use of the old one as theft, ending the session.
 */
export function refreshToken(uri: string = graphqlHttpUrl): Promise<void> {
  inFlight ??= sendRefresh(uri).finally(() => {
    inFlight = null;
  });
  return inFlight;
}

async function sendRefresh(uri: string): Promise<void> {
  const client = new ApolloClient({
    link: new HttpLink({ uri, credentials: 'include' }),
    cache: new InMemoryCache(),
  });
  try {
    await client.mutate({ mutation: REFRESH_TOKEN, fetchPolicy: 'no-cache' });
  } catch (error) {
    console.error('Token refresh failed:', error);
    throw error;
  } finally {
    client.stop();
  }
}
