import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { DUPLICATE_TASK } from 'src/js/queries';
import { generateCuid, POSITION_FIELD, type PositionTask, type Task } from 'src/js/types';
import { findTaskInCache } from 'src/utils/cache-utils/find-utils';
import { updateTaskCache } from 'src/utils/cache-utils/update-task';
import { updateEventCache } from 'src/utils/cache-utils/update-event';
import { optimisticResponses } from 'src/utils/optimistic';
import { positionAfter } from './board-positions';
import { useTaskBoardStore } from './task-board-state';
import { useTaskUpdate } from './use-task-update';

const FIELDS: PositionTask[] = Object.values(POSITION_FIELD);

/**
 * Positions for a copy of `source`: halfway to the next task of the same space in each order,
 * so the copy comes right after its source and never ties with it or its neighbour.
 */
export function copyPositions(source: Task, siblings: readonly Task[]): Record<PositionTask, number> {
  const out = {} as Record<PositionTask, number>;
  for (const field of FIELDS) {
    const own = typeof source[field] === 'number' ? (source[field] as number) : 1;
    const others = siblings.filter((t) => t.id !== source.id).map((t) => t[field]).filter((p): p is number => typeof p === 'number');
    out[field] = positionAfter(own, others);
  }
  return out;
}

export function useTaskDuplicate() {
  const client = useApolloClient();
  const [mutate] = useMutation(DUPLICATE_TASK);
  const { updateTask } = useTaskUpdate();

  const duplicateTask = useCallback(
    async (taskId: string) => {
      const source = findTaskInCache<Task>(client, taskId);
      const id = generateCuid();
      const siblings = Object.values(useTaskBoardStore.getState().columnTasks).flat();
      const positions = source ? copyPositions(source, siblings) : null;
      const optimistic = optimisticResponses.duplicateTask({ id, task: taskId }, { cache: client }) as { duplicateTask: Task };
      if (positions) Object.assign(optimistic.duplicateTask, positions);
      const result = await mutate({
        variables: { id, task: taskId },
        optimisticResponse: optimistic,
        errorPolicy: 'all',
        update: (cache, { data }) => {
          const task = data?.duplicateTask as Task | null | undefined;
          if (!task) return;
          updateTaskCache(cache, task);
          updateEventCache(cache, task);
        },
      });
      const copy = result.data?.duplicateTask as Task | undefined;
      if (copy && positions && FIELDS.some((f) => copy[f] !== positions[f])) {
        // The stored copy keeps the place it was shown at.
        void updateTask({ id: copy.id, ...positions });
      }
      return result;
    },
    [client, mutate, updateTask],
  );

  return { duplicateTask };
}
