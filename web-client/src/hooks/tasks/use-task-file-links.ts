import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import type { Task } from 'src/js/types';
import { findTaskInCache } from 'src/utils/cache-utils/find-utils';
import { useTaskUpdate } from './use-task-update';

/**
 * Links files to a task and unlinks them. Each change starts from the task's list as the cache
 * holds it at that moment, not from the list shown when an upload began: two uploads that end
 * close together would otherwise each write back their own starting list and lose the other's file.
 */
export function useTaskFileLinks(taskId: string, shownFileIds: readonly string[]) {
  const client = useApolloClient();
  const { updateTask } = useTaskUpdate();
  const currentIds = useCallback((): string[] => {
    const cached = findTaskInCache<Task>(client, taskId)?.files;
    return cached ? cached.map((file) => file.id) : [...shownFileIds];
  }, [client, shownFileIds, taskId]);

  const linkFiles = useCallback(
    (ids: readonly string[]) => {
      const current = currentIds();
      const added = ids.filter((id) => !current.includes(id));
      if (added.length) void updateTask({ id: taskId, files: [...current, ...added] });
    },
    [currentIds, taskId, updateTask],
  );

  const unlinkFile = useCallback(
    (id: string) => {
      // Sent even when the cache no longer lists the file: deleting it may have dropped it from
      // the cached task first, and the server's list must lose it too.
      void updateTask({ id: taskId, files: currentIds().filter((other) => other !== id) });
    },
    [currentIds, taskId, updateTask],
  );

  return { linkFiles, unlinkFile };
}
