import { useEffect, useMemo } from 'react';
import type { BoardColumn } from 'src/js/types';
import { useTaskBoardStore } from 'src/hooks/tasks/task-board-state';
import { useColumnTasks } from 'src/hooks/tasks/use-column-tasks';
import { useBoard } from './board-context';

const SORT_FIELD: Record<string, string> = { duedate: 'deadline', name: 'name', priority: 'priority' };

/** One column's tasks for the board or list: queried once near the screen, published to the board store. */
export function useColumnData(column: BoardColumn, active: boolean) {
  const { projectId, group, filters, listId, resolveTask } = useBoard();
  const scope = useMemo(() => {
    if (group === 'duedate') return { duedate: column.id };
    if (group === 'assignee') return { assignees: column.ids ?? [] };
    return { stateProject: column.id };
  }, [group, column.id, column.ids]);
  const order = filters.order && filters.order !== 'default' ? SORT_FIELD[filters.order] : undefined;
  const data = useColumnTasks({
    projectId,
    ...scope,
    listId,
    filters,
    skip: !active,
    sort: order,
    sortDirection: order ? (filters.asc === false ? 'desc' : 'asc') : undefined,
    resolveTask,
  });
  const publish = useTaskBoardStore((s) => s.publishColumn);
  useEffect(() => {
    publish(column.id, data.tasks);
  }, [publish, column.id, data.tasks]);
  useEffect(() => () => publish(column.id, null), [publish, column.id]);
  return data;
}
