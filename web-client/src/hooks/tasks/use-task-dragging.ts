import { useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { GET_STATES_PROJECT, UPDATE_STATES } from 'src/js/queries';
import type { BoardColumn, FilterType, StateType, Task, TaskGrouping } from 'src/js/types';
import { planCardDrop } from './card-drop';
import { useTaskBoardStore } from './task-board-state';
import type { TaskEdit } from './use-task-update';

export interface DropTarget {
  taskId: string;
  fromColumnId: string;
  toColumnId: string;
  toIndex: number;
}

export function useTaskDragging(
  filters: FilterType,
  columns: readonly BoardColumn[],
  projectId: string | null | undefined,
  updateTask: (variables: TaskEdit) => unknown,
) {
  const [sendStates] = useMutation(UPDATE_STATES);
  const group: TaskGrouping = (filters.group as TaskGrouping) ?? 'section';

  const handleDragEnd = useCallback(
    ({ taskId, fromColumnId, toColumnId, toIndex }: DropTarget) => {
      const board = useTaskBoardStore.getState().columnTasks;
      const task = (board[fromColumnId] ?? []).find((t) => t.id === taskId);
      const toColumn = columns.find((c) => c.id === toColumnId);
      if (!task || !toColumn) return;
      const edits = planCardDrop({ task, fromColumnId, toColumn, toIndex, group, filters, shown: board[toColumnId] ?? [] });
      for (const edit of edits) void updateTask(edit);
    },
    [columns, group, filters, updateTask],
  );

  /**
   * Columns renumbered 1, 2, 3 … in the new order. The new order shows at once as an optimistic
   * layer and is stored only when the server agrees, so a refused or failed reorder puts the
   * columns back where they were.
   */
  const handleColumnDragEnd = useCallback(
    (fromIndex: number, toIndex: number) => {
      if (group !== 'section' || !projectId || fromIndex === toIndex) return;
      const ordered = [...columns];
      const [moved] = ordered.splice(fromIndex, 1);
      ordered.splice(toIndex, 0, moved);
      const renumbered: StateType[] = ordered.map((c, i) => ({ __typename: 'StateProject', id: c.id, value: c.value, icon: c.icon, position: i + 1 }));
      const real = ordered.map((c, i) => ({ c, i })).filter(({ c }) => !c.empty);
      void sendStates({
        variables: { ids: real.map(({ c }) => c.id), positions: real.map(({ i }) => i + 1) },
        errorPolicy: 'all',
        optimisticResponse: { updateStates: true },
        update: (cache, { data }) => {
          if (data?.updateStates !== true) return;
          cache.writeQuery({ query: GET_STATES_PROJECT, variables: { project: projectId }, data: { getStatesProject: renumbered } });
        },
      }).catch((error: unknown) => console.error('Columns not reordered:', error));
    },
    [group, projectId, columns, sendStates],
  );

  return { handleDragEnd, handleColumnDragEnd };
}

export type { Task };
