export const DEFAULT_TOAST_DURATION_MS = 5000;
/** Browsers run a timer longer than this at once, so longer toasts are held to it. */
export const MAX_TIMER_MS = 2_147_483_647;

/** Milliseconds until the toast closes by itself, or null for a toast that stays until closed. */
export function toastTimeout(duration: number | undefined): number | null {
  if (duration === undefined || Number.isNaN(duration)) return DEFAULT_TOAST_DURATION_MS;
  if (duration === Infinity) return null;
  return Math.min(Math.max(0, duration), MAX_TIMER_MS);
}
