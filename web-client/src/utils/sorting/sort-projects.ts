export interface Positioned {
  position?: number | null;
  isPersonal?: boolean | null;
}

function placedAt(value: number | null | undefined): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/**
 * Sidebar order of two spaces: by position; a space never placed (position 0 or none) after
 * any placed one, and between two unplaced ones the personal space first.
 */
export function compareProjects(a: Positioned, b: Positioned): number {
  const pa = placedAt(a.position);
  const pb = placedAt(b.position);
  if (pa !== 0 && pb !== 0) return pa - pb;
  if (pa !== pb) return pa !== 0 ? -1 : 1;
  return Number(Boolean(b.isPersonal)) - Number(Boolean(a.isPersonal));
}

/** Spaces in sidebar order; equal spaces keep their order. */
export function sortProjects<T extends Positioned>(spaces: readonly T[]): T[] {
  return [...spaces].sort(compareProjects);
}
