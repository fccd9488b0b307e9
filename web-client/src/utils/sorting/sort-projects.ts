interface Positioned {
  position?: number | null;
  isPersonal?: boolean | null;
}

/**
 * Sidebar order of spaces: by position; spaces never placed (position 0 or none) after placed
 * ones, and among those the personal space first. Equal spaces keep their order.
 */
export function sortProjects<T extends Positioned>(spaces: readonly T[]): T[] {
  const placed = (s: T) => typeof s.position === 'number' && s.position !== 0;
  return [...spaces].sort((a, b) => {
    const pa = placed(a);
    const pb = placed(b);
    if (pa && pb) return (a.position as number) - (b.position as number);
    if (pa !== pb) return pa ? -1 : 1;
    return Number(Boolean(b.isPersonal)) - Number(Boolean(a.isPersonal));
  });
}
