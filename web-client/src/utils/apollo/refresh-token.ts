import { ApolloClient, HttpLink, InMemoryCache } from '@apollo/client';
import { REFRESH_TOKEN } from 'src/js/queries/session';
import { graphqlHttpUrl } from 'src/utils/startup/config';

/**
 * Asks the server for fresh session cookies. A throw-away client is used so the refresh neither
 * passes through the error handling that called it nor leaves anything in the shared cache.
 */
export async function refreshToken(uri: string = graphqlHttpUrl): Promise<void> {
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
