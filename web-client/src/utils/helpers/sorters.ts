interface WithLastMessage {
  lastMessage?: string | null;
}

interface WithCreatedAt {
  createdAt?: string | null;
}

function time(value: string | null | undefined): number {
  const parsed = value ? Date.parse(value) : NaN;
  return Number.isNaN(parsed) ? Number.NEGATIVE_INFINITY : parsed;
}

function newestFirst(a: number, b: number): number {
  if (a === b) return 0;
  return a > b ? -1 : 1;
}

/** Chat rows newest last message first; rows without one go last; ties keep their order. */
export function sortByLastMessage<T extends WithLastMessage>(rows: readonly T[]): T[] {
  return [...rows].sort((a, b) => newestFirst(time(a.lastMessage), time(b.lastMessage)));
}

/** Messages or files newest first; ties keep their order. */
export function sortByCreatedAt<T extends WithCreatedAt>(items: readonly T[]): T[] {
  return [...items].sort((a, b) => newestFirst(time(a.createdAt), time(b.createdAt)));
}
