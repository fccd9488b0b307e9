import type { BoardColumn, FilterType, Task, TaskGrouping } from 'src/js/types';
import { ordersByPosition, planColumnDrop, positionField } from './board-positions';
import { midnightPlus } from './use-task-columns';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type Edit = { id: string } & Record<string, any>;

const DUE_OFFSET: Record<string, number> = { overdue: -1, today: 0, next7days: 7, later: 14 };

/** What entering `column` means for a task under the grouping. */
export function columnMeaning(group: TaskGrouping, column: BoardColumn, now = new Date()): Record<string, unknown> {
  if (group === 'duedate') {
    const days = DUE_OFFSET[column.id];
    return { deadline: days === undefined ? null : midnightPlus(days, now).toISOString() };
  }
  if (group === 'assignee') return { users: column.ids ?? [] };
  return { stateProject: column.id };
}

export interface CardDrop {
  task: Task;
  fromColumnId: string;
  toColumn: BoardColumn;
  /** Index in the destination column as shown, counted without the dragged task. */
  toIndex: number;
  group: TaskGrouping;
  filters: FilterType;
  /** The destination column's shown tasks (the dragged one may be among them). */
  shown: readonly Task[];
  now?: Date;
}

/**
 * The edits a drop sends: the dragged task's new place and column, plus renumbered neighbours
 * when the column ran out of room. Under an order other than by position the place the user
 * dropped at means nothing, so only a change of column is sent.
 */
export function planCardDrop({ task, fromColumnId, toColumn, toIndex, group, filters, shown, now }: CardDrop): Edit[] {
  const sameColumn = fromColumnId === toColumn.id;
  const byPosition = ordersByPosition(filters);
  if (!byPosition) return sameColumn ? [] : [{ id: task.id, ...columnMeaning(group, toColumn, now) }];
  const field = positionField(group);
  const others = shown.filter((t) => t.id !== task.id);
  if (sameColumn) {
    const oldIndex = shown.findIndex((t) => t.id === task.id);
    if (oldIndex === toIndex) return [];
  }
  const drop = planColumnDrop(others, toIndex, field);
  const edit: Edit = { id: task.id, [field]: drop.position };
  if (!sameColumn) Object.assign(edit, columnMeaning(group, toColumn, now));
  return [edit, ...drop.renumbered.map((r) => ({ id: r.id, [field]: r.position }))];
}
