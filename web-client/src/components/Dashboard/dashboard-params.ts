// Readings of the dashboard's one-shot query parameters.

/** Codes the server may put in `error`; each has a text in the catalogue. */
export const KNOWN_ERROR_CODES = [
  'oauth_denied',
  'oauth_failed',
  'invalid_state',
  'account_exists',
  'session_expired',
  'calendar_failed',
] as const;

/** Longest error text shown from an address; anything longer is somebody's payload. */
export const MAX_ERROR_TEXT = 200;

export type ErrorText = { code: (typeof KNOWN_ERROR_CODES)[number] } | { text: string };

/**
 * What an `error` parameter says: a known code, or the text itself, stripped of control
 * characters and shortened. It is only ever shown as text.
 */
export function readErrorParam(value: string): ErrorText | null {
  const trimmed = value.trim();
  if (!trimmed) return null;
  const code = KNOWN_ERROR_CODES.find((c) => c === trimmed.toLowerCase());
  if (code) return { code };
  // eslint-disable-next-line no-control-regex
  const text = trimmed.replace(/[\u0000-\u001f\u007f]+/g, ' ');
  return { text: text.length > MAX_ERROR_TEXT ? `${text.slice(0, MAX_ERROR_TEXT)}…` : text };
}

/** Values by which the server reports a calendar connected; anything else did not succeed. */
const CALENDAR_SUCCESS = new Set(['success', 'true', '1', 'ok', 'synced', 'connected']);

export function calendarSynced(value: string): boolean {
  return CALENDAR_SUCCESS.has(value.trim().toLowerCase());
}
