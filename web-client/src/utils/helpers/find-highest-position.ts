import type { PositionTask } from 'src/js/types';

type Positioned = Partial<Record<PositionTask | 'userPosition', number | null>>;

function values(tasks: readonly Positioned[] | null | undefined, field: PositionTask | 'userPosition'): number[] {
  if (!Array.isArray(tasks)) return [];
  return tasks.map((t) => t?.[field]).filter((v): v is number => typeof v === 'number' && Number.isFinite(v));
}

/** The largest position in the list, 0 for an empty or missing list; add 1 to place a new task last. */
export function findHighestPosition(tasks: readonly Positioned[] | null | undefined, field: PositionTask | 'userPosition'): number {
  const found = values(tasks, field);
  return found.length ? Math.max(...found) : 0;
}

/** The smallest position in the list, 0 when there is none; subtract 1 to place a new task first. */
export function findLowestPosition(tasks: readonly Positioned[] | null | undefined, field: PositionTask | 'userPosition'): number {
  const found = values(tasks, field);
  return found.length ? Math.min(...found) : 0;
}
