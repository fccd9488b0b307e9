import { useQuery, type WatchQueryFetchPolicy } from '@apollo/client';
import { useMemo } from 'react';
import { GET_TEAM, GET_USERS } from 'src/js/queries';
import type { Team, User } from 'src/js/types';

export interface UseTeamCurrentOptions {
  fetchPolicy?: WatchQueryFetchPolicy;
  skip?: boolean;
}

/** The current team, with `invited` holding every user of the team (also given as `users`). */
export function useTeamCurrent({ fetchPolicy = 'cache-first', skip = false }: UseTeamCurrentOptions = {}) {
  const teamQuery = useQuery<{ getTeam: Team | null }>(GET_TEAM, { fetchPolicy, skip });
  const usersQuery = useQuery<{ getUsers: User[] | null }>(GET_USERS, { fetchPolicy, skip });
  const users = useMemo(() => usersQuery.data?.getUsers ?? [], [usersQuery.data]);
  const team = useMemo(() => {
    const current = teamQuery.data?.getTeam;
    return current ? { ...current, invited: users } : null;
  }, [teamQuery.data, users]);
  return { team, users, loading: teamQuery.loading || usersQuery.loading, error: teamQuery.error ?? usersQuery.error };
}
