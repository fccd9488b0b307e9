import { useCallback, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { resolveDoneState, type Task } from 'src/js/types';
import { dispatchToast } from 'src/tessel';
import { firstStateByPosition } from './default-state';
import { useTaskStates } from './use-task-states';
import { useTaskUpdate } from './use-task-update';

export function useTaskComplete(task: Pick<Task, 'id' | 'name' | 'stateProject' | 'project'> | null | undefined) {
  const { states } = useTaskStates(task?.project?.id, !task);
  const { updateTask } = useTaskUpdate();
  const { t } = useTranslation();
  const done = useMemo(() => resolveDoneState(states), [states]);
  const isCompleted = Boolean(done && task?.stateProject?.id === done.id);
  const canComplete = states.length > 0;

  const toggleCompleted = useCallback(() => {
    if (!task || !states.length) return;
    const target = isCompleted ? firstStateByPosition(states) : done;
    const previous = task.stateProject?.id;
    if (!target || target.id === previous) return;
    void updateTask({ id: task.id, stateProject: target.id }).then((result) => {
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
  }, [task, states, isCompleted, done, updateTask, t]);

  return { isCompleted, canComplete, toggleCompleted };
}
