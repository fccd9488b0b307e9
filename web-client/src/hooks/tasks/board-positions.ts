import type { FilterType, PositionTask, Task, TaskGrouping } from 'src/js/types';
import { POSITION_FIELD } from 'src/js/types';

/**
 * Two neighbours closer than this leave no room for a mean that differs from both in a
 * double, long before the arithmetic actually ties; the column is renumbered instead.
 */
export const MIN_POSITION_GAP = 1e-6;

type Positioned = Pick<Task, 'id'> & Partial<Record<PositionTask, number | null>>;

export interface ColumnDrop {
  /** The dragged task's new position. */
  position: number;
  /** Other tasks of the column that must be moved (renumbering), in column order. */
  renumbered: { id: string; position: number }[];
}

export function positionField(group: TaskGrouping | string | undefined): PositionTask {
  return group === 'duedate' || group === 'assignee' ? POSITION_FIELD[group] : POSITION_FIELD.section;
}

function at(task: Positioned, field: PositionTask): number {
  const value = task[field];
  return typeof value === 'number' && Number.isFinite(value) ? value : 1;
}

/**
 * Position for a drop at `index` among `tasks` (the destination column as shown, the dragged
 * task already taken out): first minus 1, last plus 1, else the mean of the two neighbours.
 * When the neighbours are too close for a distinct mean, the whole column is renumbered
 * 1, 2, 3 … with the dropped task in its place.
 */
export function planColumnDrop(tasks: readonly Positioned[], index: number, field: PositionTask): ColumnDrop {
  const n = tasks.length;
  if (n === 0) return { position: 1, renumbered: [] };
  if (index <= 0) return { position: at(tasks[0], field) - 1, renumbered: [] };
  if (index >= n) return { position: Math.max(...tasks.map((t) => at(t, field))) + 1, renumbered: [] };
  const before = at(tasks[index - 1], field);
  const after = at(tasks[index], field);
  const mean = (before + after) / 2;
  if (after - before >= MIN_POSITION_GAP && mean > before && mean < after) return { position: mean, renumbered: [] };
  const renumbered: { id: string; position: number }[] = [];
  tasks.forEach((task, i) => {
    const next = i < index ? i + 1 : i + 2;
    if (at(task, field) !== next || task[field] == null) renumbered.push({ id: String(task.id), position: next });
  });
  return { position: index + 1, renumbered };
}

/** Whether the column is shown in position order, so that a drop's place can be kept. */
export function ordersByPosition(filters: Pick<FilterType, 'order' | 'asc'> | null | undefined): boolean {
  return (filters?.order ?? 'default') === 'default' && filters?.asc !== false;
}

/** Position for a copy placed right after `source`: halfway to the next task, else one after. */
export function positionAfter(source: number, following: readonly number[]): number {
  const next = following.filter((p) => p > source).reduce((min, p) => Math.min(min, p), Infinity);
  if (next === Infinity) return source + 1;
  const mean = (source + next) / 2;
  return mean > source && mean < next ? mean : source;
}
