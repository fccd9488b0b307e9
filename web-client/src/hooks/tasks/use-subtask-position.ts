import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { UPDATE_SUBTASK_POSITION } from 'src/js/queries';
import type { Task } from 'src/js/types';
import { planPositionMove } from 'src/utils/sorting/calculate-new-position';
import { sortSubtasks } from 'src/utils/sorting/sort-subtasks';

/**
 * Reorders a subtask among its siblings. Siblings that were never placed get real positions in
 * the same step, so the drop holds even when none of them had one yet.
 */
export function useSubtaskPosition() {
  const client = useApolloClient();
  const [mutate] = useMutation(UPDATE_SUBTASK_POSITION);
  return useCallback(
    (subtasks: readonly Task[], fromIndex: number, toIndex: number) => {
      const ordered = sortSubtasks(subtasks);
      const plan = planPositionMove(ordered, fromIndex, toIndex, 'userPosition');
      for (const { item, position } of plan.placements) {
        client.cache.modify({ id: client.cache.identify({ __typename: 'Task', id: item.id }), fields: { userPosition: () => position } });
        void mutate({ variables: { task: item.id, position }, optimisticResponse: { updateSubtaskPosition: true }, errorPolicy: 'all' });
      }
    },
    [client, mutate],
  );
}
