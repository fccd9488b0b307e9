export interface SubtaskLike {
  userPosition?: number | null;
  createdAt?: string | null;
}

function placedAt(value: number | null | undefined): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function createdTime(value: string | null | undefined): number {
  const time = value ? Date.parse(value) : NaN;
  return Number.isNaN(time) ? 0 : time;
}

/**
 * Order of a task's subtasks: by `userPosition`; an unplaced subtask (0 or none) after any
 * placed one, and two unplaced ones oldest first.
 */
export function compareSubtasks(a: SubtaskLike, b: SubtaskLike): number {
  const pa = placedAt(a.userPosition);
  const pb = placedAt(b.userPosition);
  if (pa !== 0 && pb !== 0) return pa - pb;
  if (pa !== pb) return pa !== 0 ? -1 : 1;
  return createdTime(a.createdAt) - createdTime(b.createdAt);
}

export function sortSubtasks<T extends SubtaskLike>(subtasks: readonly T[]): T[] {
  return [...subtasks].sort(compareSubtasks);
}
