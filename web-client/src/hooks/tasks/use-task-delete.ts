import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { DEL_TASK } from 'src/js/queries';
import type { Task } from 'src/js/types';
import { findSubtasksInCache, findTaskInCache } from 'src/utils/cache-utils/find-utils';
import {
  removeTaskEventFromCache,
  removeTaskFromCache,
  removeTaskWithSubtasksFromCache,
} from 'src/utils/cache-utils/delete-utils';
import { updateTaskCache } from 'src/utils/cache-utils/update-task';
import { optimisticResponses } from 'src/utils/optimistic';
import { useTaskModal } from './task-modal';

export function useTaskDelete() {
  const client = useApolloClient();
  const [mutate] = useMutation(DEL_TASK);

  const delTask = useCallback(
    (taskId: string, delSubtasks = false) => {
      const cached = findTaskInCache<Task>(client, taskId);
      const subtasks = findSubtasksInCache<Task>(client, taskId);
      return mutate({
        variables: { task: taskId, delSubtasks },
        optimisticResponse: optimisticResponses.delTask({ task: taskId }, { cache: client }),
        errorPolicy: 'all',
        update: (cache, { data }) => {
          if (!data?.delTask) return;
          const open = useTaskModal.getState().payload;
          if (open?.id === taskId) {
            const parentId = cached?.parentTask?.id;
            if (parentId) useTaskModal.getState().openTask({ id: parentId });
            else useTaskModal.getState().closeTask();
          }
          if (delSubtasks) removeTaskWithSubtasksFromCache(cache, taskId);
          else {
            // Kept subtasks become top-level tasks; the server detaches them in the same step.
            for (const sub of subtasks) updateTaskCache(cache, { ...sub, parentTask: null });
            removeTaskFromCache(cache, taskId);
          }
          removeTaskEventFromCache(cache, taskId);
        },
      });
    },
    [client, mutate],
  );

  return { delTask };
}
