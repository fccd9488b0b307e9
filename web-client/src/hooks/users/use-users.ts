import { useQuery, type WatchQueryFetchPolicy } from '@apollo/client';
import { useCallback, useMemo } from 'react';
import { GET_USERS } from 'src/js/queries';
import type { User } from 'src/js/types';
import { resolveUserRef, resolveUserRefs, withAssistant, type UserRef } from 'src/js/utils/assistant-user';

export interface UseUsersOptions {
  fetchPolicy?: WatchQueryFetchPolicy;
  skip?: boolean;
}

/** The team's users, the assistant among them, and resolvers for bare `{ id }` references. */
export function useUsers({ fetchPolicy = 'cache-first', skip = false }: UseUsersOptions = {}) {
  const { data, loading, error } = useQuery<{ getUsers: User[] | null }>(GET_USERS, { fetchPolicy, skip });
  const users = useMemo(() => withAssistant(data?.getUsers ?? []), [data]);
  const usersMap = useMemo(() => new Map(users.map((u) => [u.id, u])), [users]);
  const resolveUser = useCallback((ref: UserRef | null | undefined) => resolveUserRef(ref, usersMap), [usersMap]);
  const resolveUsers = useCallback((refs: unknown) => resolveUserRefs(refs, usersMap), [usersMap]);
  return { users, usersMap, resolveUser, resolveUsers, loading, error };
}
