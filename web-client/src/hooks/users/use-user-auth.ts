import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import { logoutAndLeave } from 'src/components/Dashboard/Layout/logout';

/**
 * Signing out, for views outside the dashboard's own menu. The page is left only once the
 * server has ended the session; otherwise `logout` resolves false and the user, still signed
 * in, stays where they are (the caller says so).
 */
export function useUserAuth() {
  const client = useApolloClient();
  const logout = useCallback(() => logoutAndLeave(client), [client]);
  return { logout };
}
