import { useQuery } from '@apollo/client';
import { GET_USER } from 'src/js/queries';
import type { User } from 'src/js/types';
import { getCookie } from 'src/utils/helpers/get-cookie';

/** The signed-in user; nothing is asked while no session cookie exists. */
export function useCurrentUser(fetchPolicy: 'cache-first' | 'cache-only' = 'cache-first') {
  const skip = getCookie('user') === null;
  const { data, loading, error, refetch } = useQuery<{ getUser: User | null }>(GET_USER, { fetchPolicy, skip });
  return { user: data?.getUser ?? null, loading, error, refetch };
}
