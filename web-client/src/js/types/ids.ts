/**
 * Identifier forms. Records the client creates carry ids it chose itself, so
 * the optimistic record and the stored one share one cache identity.
 */

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';
const CUID_LENGTH = 25;

function randomInts(count: number, below: number): number[] {
  // Rejection sampling keeps the digits uniform over `below`.
  const limit = Math.floor(0x100000000 / below) * below;
  const out: number[] = [];
  const buf = new Uint32Array(count * 2);
  while (out.length < count) {
    crypto.getRandomValues(buf);
    for (const v of buf) {
      if (v < limit) out.push(v % below);
      if (out.length === count) break;
    }
  }
  return out;
}

/**
 * A client id for new records (tasks, subtasks, documents, events, time
 * entries, upload messages, template states): "c", the time in milliseconds
 * in base 36, a random base-36 fraction of 13 digits and a random number
 * below 1000 in base 36; cut and padded with "0" to 25 characters.
 */
export function generateCuid(now: number = Date.now()): string {
  const time = now.toString(36);
  const fraction = randomInts(13, 36)
    .map((d) => BASE36[d])
    .join('');
  const counter = randomInts(1, 1000)[0].toString(36);
  return `c${time}${fraction}${counter}`.slice(0, CUID_LENGTH).padEnd(CUID_LENGTH, '0');
}

/**
 * A client id in the server's own form, for new assistant messages: seconds
 * since 1970 as 8 hexadecimal digits followed by 16 random hexadecimal digits.
 */
export function ObjectId(now: number = Date.now()): string {
  const seconds = Math.floor(now / 1000)
    .toString(16)
    .padStart(8, '0')
    .slice(-8);
  const random = randomInts(16, 16)
    .map((d) => d.toString(16))
    .join('');
  return seconds + random;
}

/** Kinds of optimistic placeholders; each gives its own prefix after `temp-`. */
export type TempIdKind = 'task' | 'tag' | 'team' | 'user' | 'videocall';

/**
 * An id for a record shown before the server answers: `temp-` and the time
 * (messages, reactions), or `temp-<kind>-` and the time.
 */
export function tempId(kind?: TempIdKind, now: number = Date.now()): string {
  return kind ? `temp-${kind}-${now}` : `temp-${now}`;
}

/** The placeholder id of a user setting not stored yet. */
export function tempSettingId(name: string): string {
  return `temp-${name}`;
}

export function isTempId(id: unknown): boolean {
  return typeof id === 'string' && id.startsWith('temp-');
}

/** A server id (and a space id in a route): exactly 24 hexadecimal digits. */
export function isServerId(id: unknown): id is string {
  return typeof id === 'string' && /^[0-9a-f]{24}$/i.test(id);
}

/** An id made by `generateCuid`. */
export function isCuid(id: unknown): id is string {
  return typeof id === 'string' && /^c[0-9a-z]{24}$/.test(id);
}
