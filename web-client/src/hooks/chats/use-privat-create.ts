import { useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { SET_PRIVAT } from 'src/js/queries';
import type { Privat } from 'src/js/types';
import { updatePrivatCache } from 'src/utils/cache-utils/update-records';

/** Opens (or reuses) the conversation with a team member, posting the first message. */
export function usePrivatCreate() {
  const [mutate, { loading }] = useMutation<{ setPrivat: Privat | null }>(SET_PRIVAT);
  const setPrivat = useCallback(
    async (variables: { id?: string; email?: string; text: string }): Promise<Privat | null> => {
      const result = await mutate({ variables, update: (cache, { data }) => updatePrivatCache(cache, data?.setPrivat) });
      return result.data?.setPrivat ?? null;
    },
    [mutate],
  );
  return { setPrivat, loading };
}
