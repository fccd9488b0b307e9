import type { StateType } from 'src/js/types';

function byPosition<T extends Pick<StateType, 'position'>>(states: readonly T[]): T[] {
  return [...states].sort((a, b) => (a.position ?? 0) - (b.position ?? 0));
}

/** A new task's state: `backlog`, else the first state with icon 1, else the first state. */
export function defaultState<T extends StateType>(states: readonly T[] | null | undefined): T | undefined {
  if (!states?.length) return undefined;
  return (
    states.find((s) => (s.value ?? '').trim().toLowerCase() === 'backlog') ??
    states.find((s) => s.icon === 1) ??
    states[0]
  );
}

export function firstStateByPosition<T extends StateType>(states: readonly T[] | null | undefined): T | undefined {
  return states?.length ? byPosition(states)[0] : undefined;
}

