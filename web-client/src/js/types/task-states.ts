import { DONE_STATE_NAMES } from './enums';
import type { StateType } from './space';

/** Whether a state's name marks it as a finishing state. */
export function isDoneName(name: string | null | undefined): boolean {
  return typeof name === 'string' && DONE_STATE_NAMES.includes(name.trim().toLowerCase());
}

/**
 * The finishing state of a space: among its states by position (missing as
 * 0), the first with a finishing name, else the last one.
 */
export function resolveDoneState<T extends Pick<StateType, 'value' | 'position'>>(
  states: readonly T[] | null | undefined,
): T | undefined {
  if (!states?.length) return undefined;
  const ordered = [...states].sort((a, b) => (a.position ?? 0) - (b.position ?? 0));
  return ordered.find((s) => isDoneName(s.value)) ?? ordered[ordered.length - 1];
}
