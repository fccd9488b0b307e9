import { useQuery } from '@apollo/client';
import { useMemo } from 'react';
import { GET_TASK, GET_TASKS } from 'src/js/queries';
import type { Task } from 'src/js/types';

export interface UseTaskDataOptions {
  projectId?: string | null;
  taskId?: string | null;
  listId?: string | null;
  forceTask?: boolean;
  skip?: boolean;
  skipTasks?: boolean;
  first?: number;
  resolveTask?: (task: Task) => Task;
}

/** A space's tasks, one task and its subtasks. */
export function useTaskData({ projectId, taskId, listId, forceTask, skip, skipTasks, first, resolveTask }: UseTaskDataOptions) {
  const list = useQuery<{ getTasksNew: Task[] | null }>(GET_TASKS, {
    variables: { project: projectId ?? undefined, first },
    skip: skip || skipTasks || !projectId,
  });
  const single = useQuery<{ getTask: Task | null }>(GET_TASK, {
    variables: { id: taskId },
    skip: skip || !forceTask || !taskId,
    fetchPolicy: 'cache-and-network',
  });
  const tasks = useMemo(() => {
    const all = (list.data?.getTasksNew ?? []).filter((t) => t.stateProject?.id);
    const resolved = resolveTask ? all.map(resolveTask) : all;
    if (!listId) return resolved;
    return resolved.filter((t) => (listId === 'unassigned' ? !t.sprint?.id : t.sprint?.id === listId));
  }, [list.data, resolveTask, listId]);
  const subtasks = useMemo(() => (taskId ? tasks.filter((t) => t.parentTask?.id === taskId) : []), [tasks, taskId]);
  const task = useMemo(() => {
    const listed = taskId ? tasks.find((t) => t.id === taskId) : undefined;
    const fetched = single.data?.getTask ?? undefined;
    const found = fetched ? { ...listed, ...fetched } : listed;
    return found && resolveTask ? resolveTask(found) : found;
  }, [tasks, taskId, single.data, resolveTask]);
  return {
    task,
    tasks,
    subtasks,
    tasksLoading: list.loading || single.loading,
    tasksError: list.error ?? single.error,
    refetchTasks: list.refetch,
    refetchTask: single.refetch,
  };
}
