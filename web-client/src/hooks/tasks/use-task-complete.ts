import { useCallback, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';
import { resolveDoneState, type StateType, type Task } from 'src/js/types';
import { dispatchToast } from 'src/tessel';
import { firstStateByPosition } from './default-state';
import { useTaskStates } from './use-task-states';
import { useTaskUpdate, type TaskEdit } from './use-task-update';

type CompletableTask = Pick<Task, 'id' | 'name' | 'stateProject' | 'project'>;

/** What completing reads from a space: kept apart so a list can work it out once for all its rows. */
export interface Completion {
  states: StateType[];
  done: StateType | undefined;
}

export function completionOf(states: StateType[]): Completion {
  return { states, done: resolveDoneState(states) };
}

export function isTaskCompleted(task: CompletableTask | null | undefined, completion: Completion): boolean {
  return Boolean(completion.done && task?.stateProject?.id === completion.done.id);
}

type EditResult = Promise<{ data?: { ediTask?: unknown } | null }>;

/** Moves a task into its space's finishing state, or back to the first state, offering an undo. */
export function toggleTaskCompleted(
  task: CompletableTask,
  completion: Completion,
  updateTask: (variables: TaskEdit) => unknown,
  t: TFunction,
): void {
  const { states, done } = completion;
  if (!states.length) return;
  const isCompleted = isTaskCompleted(task, completion);
  const target = isCompleted ? firstStateByPosition(states) : done;
  const previous = task.stateProject?.id;
  if (!target || target.id === previous) return;
  void (updateTask({ id: task.id, stateProject: target.id }) as EditResult).then((result) => {
    if (!previous || !result.data?.ediTask) return;
    const undo = { text: t('tasks.toast.undo', { defaultValue: 'Undo' }), onClick: () => void updateTask({ id: task.id, stateProject: previous }) };
    if (isCompleted) {
      dispatchToast({
        variant: 'info',
        title: task.name ?? '',
        description: t('tasks.toast.movedTo', { defaultValue: 'Task was successfully moved to {{name}}', name: target.value ?? '' }),
        action: undo,
      });
    } else {
      dispatchToast({ variant: 'success', title: t('tasks.toast.completed', { defaultValue: 'Task completed' }), description: task.name ?? '', action: undo });
    }
  });
}

export function useTaskComplete(task: CompletableTask | null | undefined) {
  const { states } = useTaskStates(task?.project?.id, !task);
  const { updateTask } = useTaskUpdate();
  const { t } = useTranslation();
  const completion = useMemo(() => completionOf(states), [states]);
  const isCompleted = isTaskCompleted(task, completion);
  const canComplete = states.length > 0;

  const toggleCompleted = useCallback(() => {
    if (task) toggleTaskCompleted(task, completion, updateTask, t);
  }, [task, completion, updateTask, t]);

  return { isCompleted, canComplete, toggleCompleted };
}
