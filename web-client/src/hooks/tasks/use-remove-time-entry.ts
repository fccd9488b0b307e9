import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { REMOVE_TIME_ENTRY } from 'src/js/queries';
import type { Task } from 'src/js/types';
import { dispatchToast } from 'src/tessel';
import { findTaskInCache } from 'src/utils/cache-utils/find-utils';
import { updateTaskCache } from 'src/utils/cache-utils/update-task';

export function useRemoveTimeEntry() {
  const client = useApolloClient();
  const [mutate, { loading }] = useMutation(REMOVE_TIME_ENTRY);
  const { t } = useTranslation();

  const removeTimeEntry = useCallback(
    async (id: string, taskId: string): Promise<string | null> => {
      const fail = () => {
        dispatchToast({
          variant: 'error',
          title: t('tasks.time.removeFailed', { defaultValue: 'Failed to Remove Time Entry' }),
          description: t('tasks.time.removeFailedText', { defaultValue: 'Unable to delete the time entry. Please try again.' }),
        });
        return null;
      };
      try {
        const result = await mutate({
          variables: { id },
          optimisticResponse: { removeTimeEntry: { __typename: 'TrackingTime', id } },
          errorPolicy: 'all',
        });
        if (!result.data?.removeTimeEntry || result.errors?.length) return fail();
        const cached = findTaskInCache<Task>(client, taskId);
        if (cached) updateTaskCache(client, { ...cached, trackingTimes: (cached.trackingTimes ?? []).filter((e) => e.id !== id) });
        return id;
      } catch {
        return fail();
      }
    },
    [client, mutate, t],
  );

  return { removeTimeEntry, loading };
}
