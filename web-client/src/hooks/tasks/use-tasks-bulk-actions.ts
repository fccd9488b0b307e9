import { useCallback, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import type { StateType, Tag, Task } from 'src/js/types';
import { dispatchToast } from 'src/tessel';
import { bulkToast, runBulk, type BulkOutcome } from './bulk-outcome';
import { useTaskDelete } from './use-task-delete';
import { useTaskUpdate, type TaskEdit } from './use-task-update';

/** The one space every selected task is in, or null when they span several. */
export function sharedSpace(tasks: readonly Pick<Task, 'project'>[]): string | null {
  const ids = new Set(tasks.map((t) => t.project?.id ?? ''));
  return ids.size === 1 ? ([...ids][0] || null) : null;
}

export function useTasksBulkActions(selected: readonly Task[], clearSelection: () => void) {
  const { updateTask } = useTaskUpdate();
  const { delTask } = useTaskDelete();
  const { t } = useTranslation();
  const spaceId = useMemo(() => sharedSpace(selected), [selected]);

  const apply = useCallback(
    async (tasks: readonly Task[], edit: (task: Task) => TaskEdit | null, text: string, keep = false): Promise<BulkOutcome> => {
      const outcome = await runBulk(tasks, (task) => {
        const variables = edit(task);
        return variables ? updateTask(variables) : Promise.resolve({ data: { skipped: true } });
      });
      const toast = bulkToast(outcome, text, t);
      dispatchToast(toast);
      if (!keep) clearSelection();
      return outcome;
    },
    [updateTask, t, clearSelection],
  );

  /** State and list belong to one space: offered only when the whole selection shares it. */
  const setState = useCallback(
    (state: StateType) =>
      spaceId
        ? apply(selected, (task) => ({ id: task.id, stateProject: state.id }), state.value ? t('tasks.bulk.movedTo', { defaultValue: 'Moved to {{name}}', name: state.value }) : t('tasks.bulk.state', { defaultValue: 'State updated' }))
        : Promise.resolve({ total: 0, failed: 0 }),
    [apply, selected, spaceId, t],
  );
  const addTag = useCallback(
    (tag: Tag, keep = false) =>
      apply(
        selected.filter((task) => !(task.tags ?? []).some((x) => x.id === tag.id)),
        (task) => ({ id: task.id, tags: [...(task.tags ?? []).map((x) => x.id), tag.id] }),
        t('tasks.bulk.tags', { defaultValue: 'Tags updated' }),
        keep,
      ),
    [apply, selected, t],
  );
  const setList = useCallback(
    (listId: string | null, keep = false) =>
      spaceId
        ? apply(selected, (task) => ({ id: task.id, sprint: listId }), t('tasks.bulk.list', { defaultValue: 'Added to list' }), keep)
        : Promise.resolve({ total: 0, failed: 0 }),
    [apply, selected, spaceId, t],
  );
  const setPriority = useCallback(
    (priority: number | null) => apply(selected, (task) => ({ id: task.id, priority }), t('tasks.bulk.priority', { defaultValue: 'Priority updated' })),
    [apply, selected, t],
  );
  const setDueDate = useCallback(
    (deadline: string | null) => apply(selected, (task) => ({ id: task.id, deadline }), t('tasks.bulk.due', { defaultValue: 'Due date updated' })),
    [apply, selected, t],
  );
  const deleteAll = useCallback(async () => {
    const outcome = await runBulk(selected, (task) => delTask(task.id, false));
    dispatchToast(bulkToast(outcome, t('tasks.bulk.deleted', { defaultValue: 'Deleted' }), t));
    clearSelection();
    return outcome;
  }, [selected, delTask, t, clearSelection]);

  return { spaceId, canChangeStateOrList: spaceId !== null, setState, addTag, setList, setPriority, setDueDate, deleteAll };
}
