import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import { LOGOUT } from 'src/js/queries';
import { reportAuthEvent } from './auth-analytics';
import { loadPage } from './page-load';

/** Signing out: the server ends the session and clears its cookies; the page then starts afresh. */
export function useUserAuth() {
  const client = useApolloClient();
  const logout = useCallback(async () => {
    try {
      await client.mutate({ mutation: LOGOUT, fetchPolicy: 'no-cache', errorPolicy: 'all', context: { silentError: true } });
      reportAuthEvent('auth_logout');
    } catch (failure) {
      console.error('Logout failed:', failure);
    } finally {
      // Even when the server could not be reached, the old client and its cache must go.
      loadPage(`${window.location.origin}/signin`);
    }
  }, [client]);
  return { logout };
}
