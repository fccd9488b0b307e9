import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import type { Task } from 'src/js/types';
import { useDialog } from 'src/tessel';
import { findSubtasksInCache } from 'src/utils/cache-utils/find-utils';
import { useTaskDelete } from './use-task-delete';

export function useTaskDialogs() {
  const client = useApolloClient();
  const dialog = useDialog();
  const { t } = useTranslation();
  const { delTask } = useTaskDelete();

  /** Asks whether to take the subtasks along when there are any, else for a plain confirmation. */
  const handleDeleteTask = useCallback(
    (task: Pick<Task, 'id' | 'name'>) => {
      const hasSubtasks = findSubtasksInCache(client, task.id).length > 0;
      if (hasSubtasks) {
        dialog.openDialog({
          title: task.name ?? '',
          body: t('tasks.delete.subtasks', { defaultValue: 'Do you want to delete all subtasks in this task?' }),
          primaryButton: { text: t('tasks.delete.all', { defaultValue: 'Delete All' }), variant: 'danger', onClick: () => void delTask(task.id, true) },
          secondaryButton: { text: t('tasks.delete.keep', { defaultValue: 'Keep Subtasks' }), onClick: () => void delTask(task.id, false) },
        });
        return;
      }
      dialog.openDialog({
        title: task.name ?? '',
        body: t('tasks.delete.text', {
          defaultValue: 'Are you sure you want to delete this {{name}}? It will be moved to Recently Deleted and permanently deleted after 30 days.',
          name: t('tasks.delete.nameTask', { defaultValue: 'Task' }),
        }),
        primaryButton: { text: t('tasks.delete.confirm', { defaultValue: 'Delete' }), variant: 'danger', onClick: () => void delTask(task.id, false) },
        secondaryButton: { text: t('tasks.delete.cancel', { defaultValue: 'Cancel' }) },
      });
    },
    [client, dialog, t, delTask],
  );

  return { handleDeleteTask };
}
