import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { ADD_TIME_ENTRY } from 'src/js/queries';
import { generateCuid, type Task, type TrackingTime } from 'src/js/types';
import { dispatchToast } from 'src/tessel';
import { findTaskInCache } from 'src/utils/cache-utils/find-utils';
import { updateTaskCache } from 'src/utils/cache-utils/update-task';

/** A task's entries without repeats: a replayed or live-delivered entry counts once. */
export function uniqueEntries(entries: readonly TrackingTime[] | null | undefined): TrackingTime[] {
  const seen = new Set<string>();
  const out: TrackingTime[] = [];
  for (const entry of entries ?? []) {
    if (!entry?.id || seen.has(entry.id)) continue;
    seen.add(entry.id);
    out.push(entry);
  }
  return out;
}

export interface NewTimeEntry {
  taskId: string;
  /** Seconds; rounded to whole seconds before sending. */
  duration: number;
  description?: string | null;
  startTime: string;
  id?: string;
}

export function useAddTimeEntry() {
  const client = useApolloClient();
  const [mutate, { loading }] = useMutation(ADD_TIME_ENTRY);
  const { t } = useTranslation();

  const addTimeEntry = useCallback(
    async ({ taskId, duration, description, startTime, id }: NewTimeEntry): Promise<TrackingTime | null> => {
      const seconds = Math.round(duration);
      if (!(seconds >= 1)) return null;
      const fail = () => {
        dispatchToast({
          variant: 'error',
          title: t('tasks.time.addFailed', { defaultValue: 'Failed to Add Time Entry' }),
          description: t('tasks.time.addFailedText', { defaultValue: 'Unable to save the time entry. Please try again.' }),
        });
        return null;
      };
      try {
        const result = await mutate({
          variables: { task: taskId, duration: seconds, description: description ?? null, startTime, id: id ?? generateCuid() },
          errorPolicy: 'all',
        });
        const entry = result.data?.addTimeEntry as TrackingTime | null | undefined;
        if (!entry || result.errors?.length) return fail();
        const cached = findTaskInCache<Task>(client, taskId);
        if (cached) updateTaskCache(client, { ...cached, trackingTimes: uniqueEntries([...(cached.trackingTimes ?? []), entry]) });
        return entry;
      } catch {
        return fail();
      }
    },
    [client, mutate, t],
  );

  return { addTimeEntry, loading };
}
