import type { CacheSource } from 'src/utils/cache-utils/cache-access';
import { calculateUnreadCounts } from 'src/utils/helpers/calculate-unread-counts';

/** A burst of deliveries causes one recount, this long after the last. */
export const UNREAD_RECOUNT_DELAY_MS = 300;
/** The first total, from the prefetched lists, this long after the subscriptions open. */
export const FIRST_UNREAD_COUNT_DELAY_MS = 2000;

export interface RecountTarget {
  client: CacheSource;
  /** The chats the user is looking at when the recount runs (read then, not when scheduled). */
  activeChatIds: () => readonly string[];
  publish: (total: number) => void;
}

let target: RecountTarget | null = null;
// At most one recount is pending at any time.
let pending: ReturnType<typeof setTimeout> | undefined;

export function setRecountTarget(next: RecountTarget | null): void {
  target = next;
}

export function recountUnreadNow(): void {
  const current = target;
  if (!current) return;
  try {
    const total = calculateUnreadCounts(current.client, current.activeChatIds());
    // Unknown (nothing cached yet, or everything failed to load): what is shown stays.
    if (total !== null) current.publish(total);
  } catch (error) {
    console.warn('Unread recount failed:', error);
  }
}

/** Cancels the pending recount and starts the wait again. */
export function scheduleUnreadRecount(): void {
  if (pending !== undefined) clearTimeout(pending);
  pending = setTimeout(() => {
    pending = undefined;
    recountUnreadNow();
  }, UNREAD_RECOUNT_DELAY_MS);
}

export function cancelUnreadRecount(): void {
  if (pending !== undefined) clearTimeout(pending);
  pending = undefined;
}
