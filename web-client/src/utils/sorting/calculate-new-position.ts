import { compareProjects } from './sort-projects';
import { compareSubtasks } from './sort-subtasks';

/**
 * Ordering positions of sortable lists: floating-point numbers, smaller first, never
 * renumbered; a moved item takes a value between its new neighbours. 0 (or no value) means
 * "never placed", and such items are shown after the placed ones, so a computed position must
 * never be exactly 0.
 */

const STEP = 100;

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Item = Record<string, any>;

function valueOf(item: Item, field: string): number {
  const value = item[field];
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** The order the user sees: the sidebar order for spaces, the subtask order for subtasks. */
function displayComparator(field: string): (a: Item, b: Item) => number {
  if (field === 'position') return compareProjects;
  if (field === 'userPosition') return compareSubtasks;
  return (a, b) => {
    const pa = valueOf(a, field);
    const pb = valueOf(b, field);
    if (pa !== 0 && pb !== 0) return pa - pb;
    if (pa !== pb) return pa !== 0 ? -1 : 1;
    return 0;
  };
}

export interface Placement<T> {
  item: T;
  position: number;
}

export interface PositionMove<T> {
  /** The moved item's new position. */
  position: number;
  /**
   * Every position to store for the move: the moved item's, and real positions for items that
   * were never placed (they keep the place they were shown at). Empty for a drop in place.
   */
  placements: Placement<T>[];
}

/**
 * A move of the item shown at `sourceIndex` to `destinationIndex`, both indices in display
 * order. Unplaced items are given positions after the last placed one (100 apart) before the
 * neighbours are read, so a first drag among them lands where it was dropped.
 */
export function planPositionMove<T extends Item>(
  items: readonly T[],
  sourceIndex: number,
  destinationIndex: number,
  field = 'position',
): PositionMove<T> {
  const ordered = [...items].sort(displayComparator(field));
  if (sourceIndex < 0 || sourceIndex >= ordered.length) return { position: STEP, placements: [] };

  let next = Math.max(0, ...ordered.map((item) => valueOf(item, field))) + STEP;
  const effective = ordered.map((item) => {
    const value = valueOf(item, field);
    if (value !== 0) return { item, position: value, unplaced: false };
    const assigned = next;
    next += STEP;
    return { item, position: assigned, unplaced: true };
  });

  const moved = effective[sourceIndex];
  const remaining = effective.filter((_, i) => i !== sourceIndex);
  if (remaining.length === 0) {
    return { position: STEP, placements: sourceIndex === destinationIndex ? [] : [{ item: moved.item, position: STEP }] };
  }
  if (sourceIndex === destinationIndex) return { position: moved.position, placements: [] };

  let position: number;
  if (destinationIndex <= 0) {
    position = remaining[0].position - STEP;
  } else if (destinationIndex >= remaining.length) {
    position = remaining[remaining.length - 1].position + STEP;
  } else {
    position = (remaining[destinationIndex - 1].position + remaining[destinationIndex].position) / 2;
  }
  if (position === 0) {
    // Halfway between 0 and a non-zero neighbour is still between the neighbours.
    const upper = destinationIndex < remaining.length ? remaining[Math.max(0, destinationIndex)].position : undefined;
    const lower = destinationIndex > 0 ? remaining[Math.min(destinationIndex, remaining.length) - 1].position : undefined;
    position = upper !== undefined && upper !== 0 ? upper / 2 : (lower ?? STEP * 2) / 2;
  }

  const placements: Placement<T>[] = remaining
    .filter((entry) => entry.unplaced)
    .map(({ item, position: assigned }) => ({ item, position: assigned }));
  placements.push({ item: moved.item, position });
  return { position, placements };
}

/**
 * The new position of the item shown at `sourceIndex` when dropped at `destinationIndex`: 100
 * when it is alone, 100 before the first or after the last, else the mean of its new neighbours.
 */
export function calculateNewPosition<T extends Item>(
  items: readonly T[],
  sourceIndex: number,
  destinationIndex: number,
  field = 'position',
): number {
  return planPositionMove(items, sourceIndex, destinationIndex, field).position;
}
