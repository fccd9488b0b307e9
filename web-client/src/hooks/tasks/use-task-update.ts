import { useApolloClient, useMutation, type ApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';
import { EDI_TASK, GET_STATES_PROJECT } from 'src/js/queries';
import { isDoneName, resolveDoneState, type Project, type StateType, type Task } from 'src/js/types';
import { dispatchToast } from 'src/tessel';
import { findProjectInCache, findStateProjectInCache, findTaskInCache } from 'src/utils/cache-utils/find-utils';
import { updateTaskCache } from 'src/utils/cache-utils/update-task';
import { updateEventCache } from 'src/utils/cache-utils/update-event';
import { optimisticResponses } from 'src/utils/optimistic';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { celebrate } from './celebrate';
import { defaultState } from './default-state';
import { useTaskBoardStore } from './task-board-state';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type TaskEdit = { id: string } & Record<string, any>;

function cachedStates(client: ApolloClient<unknown>, projectId: string | undefined): StateType[] {
  if (!projectId) return [];
  try {
    return client.readQuery<{ getStatesProject: StateType[] | null }>({ query: GET_STATES_PROJECT, variables: { project: projectId } })?.getStatesProject ?? [];
  } catch {
    return [];
  }
}

/** Whether moving from `from` to `to` enters the finishing state (board on screen first, then the task's space). */
export function entersFinishingState(
  from: Pick<StateType, 'id' | 'value'> | null | undefined,
  to: Pick<StateType, 'id' | 'value'> | null | undefined,
  boardStates: readonly StateType[],
  spaceStates: readonly StateType[],
): boolean {
  if (!to?.id || from?.id === to.id) return false;
  if (isDoneName(to.value) && !isDoneName(from?.value)) return true;
  const done = resolveDoneState(boardStates.some((s) => s.id === to.id) ? boardStates : spaceStates);
  return done?.id === to.id;
}

export function useTaskUpdate() {
  const client = useApolloClient();
  const [mutate] = useMutation(EDI_TASK);
  const { user } = useCurrentUser();
  const userId = user?.id;
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { category } = useParams();

  const updateTask = useCallback(
    (variables: TaskEdit) => {
      const cached = findTaskInCache<Task>(client, variables.id);
      const optimistic = optimisticResponses.ediTask(variables, { cache: client, cached }) as { ediTask: Task };
      if (variables.stateProject !== undefined && cached) {
        const to = variables.stateProject ? findStateProjectInCache<StateType>(client, variables.stateProject) : null;
        const boardStates = useTaskBoardStore.getState().sectionStates;
        const spaceStates = cachedStates(client, cached.project?.id);
        if (entersFinishingState(cached.stateProject, to, boardStates, spaceStates)) {
          optimistic.ediTask.completedAt = new Date().toISOString();
          celebrate();
        } else if (to && !isDoneName(to.value) && resolveDoneState(spaceStates)?.id !== to.id) {
          optimistic.ediTask.completedAt = null;
        }
      }
      return mutate({
        variables,
        optimisticResponse: optimistic,
        errorPolicy: 'all',
        update: (cache, { data }) => {
          const task = data?.ediTask as Task | null | undefined;
          if (!task) return;
          const filled: Task = { ...task };
          if (!filled.stateProject && variables.stateProject) {
            filled.stateProject = findStateProjectInCache<StateType>(cache, variables.stateProject) ?? { id: variables.stateProject };
          }
          if (!filled.project && cached?.project) filled.project = cached.project;
          updateTaskCache(cache, filled);
          updateEventCache(cache, filled);
        },
      });
    },
    [client, mutate],
  );

  /**
   * Moves a task to another space together with that space's default state, so the task
   * lands in a column there instead of vanishing from every board.
   */
  const moveProject = useCallback(
    async (task: Pick<Task, 'id'>, target: Pick<Project, 'id' | 'name' | 'isPersonal'>) => {
      let states = cachedStates(client, target.id);
      if (!states.length) {
        try {
          const { data } = await client.query<{ getStatesProject: StateType[] | null }>({
            query: GET_STATES_PROJECT,
            variables: { project: target.id },
          });
          states = data?.getStatesProject ?? [];
        } catch {
          states = [];
        }
      }
      const state = defaultState(states);
      const variables: TaskEdit = { id: task.id, project: target.id, sprint: null };
      if (state) variables.stateProject = state.id;
      if (target.isPersonal && userId) variables.users = [userId];
      const result = await updateTask(variables);
      if (result.data?.ediTask) {
        const name = target.name ?? findProjectInCache<Project>(client, target.id)?.name ?? '';
        dispatchToast({
          variant: 'success',
          title: t('tasks.toast.task', { defaultValue: 'Task' }),
          description: t('tasks.toast.movedTo', { defaultValue: 'Task was successfully moved to {{name}}', name }),
          action: {
            text: t('tasks.toast.open', { defaultValue: 'Open' }),
            onClick: () => navigate(`/${target.id}/${category ? `${category}/` : ''}?t=${task.id}`),
          },
        });
      }
      return result;
    },
    [client, updateTask, userId, t, navigate, category],
  );

  return { ediTask: updateTask, updateTask, moveProject };
}
