import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { SET_TASK } from 'src/js/queries';
import { generateCuid, type StateType, type Task } from 'src/js/types';
import { findStateProjectInCache } from 'src/utils/cache-utils/find-utils';
import { updateTaskCache, updateTemplateCache } from 'src/utils/cache-utils/update-task';
import { updateEventCache } from 'src/utils/cache-utils/update-event';
import { optimisticResponses } from 'src/utils/optimistic';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type NewTaskVariables = { name: string } & Record<string, any>;

export function useTaskCreate() {
  const client = useApolloClient();
  const [mutate] = useMutation(SET_TASK);

  /** Sends the task under a client id; the record shows at once and keeps that id once stored. */
  const setTask = useCallback(
    (values: NewTaskVariables) => {
      const variables: NewTaskVariables = { ...values, id: values.id ?? generateCuid() };
      const state = variables.stateProject ? findStateProjectInCache<StateType>(client, variables.stateProject) : null;
      const optimistic = optimisticResponses.setTask(
        { ...variables, completedAt: state?.value === 'Completed' ? new Date().toISOString() : null },
        { cache: client },
      ) as { setTask: Task };
      const promise = mutate({
        variables,
        optimisticResponse: optimistic,
        errorPolicy: 'all',
        update: (cache, { data }) => {
          const task = data?.setTask as Task | null | undefined;
          if (!task) return;
          if (task.isTemplate) {
            updateTemplateCache(cache, task);
            return;
          }
          updateTaskCache(cache, task);
          updateEventCache(cache, task);
        },
      });
      return { id: variables.id as string, promise };
    },
    [client, mutate],
  );

  return { setTask };
}
