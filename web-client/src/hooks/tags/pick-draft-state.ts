import type { StateProject } from 'src/js/types';

const norm = (value: string | null | undefined) => (value ?? '').trim().toLowerCase();

/**
 * The state a drafted task of a new list lands in: the space's state of the same name (any
 * case), else "backlog", else the first state with icon 1, else the first state.
 */
export function pickDraftState(states: readonly StateProject[], wanted: string | null | undefined): StateProject | undefined {
  const name = norm(wanted);
  return (
    (name ? states.find((s) => norm(s.value) === name) : undefined) ??
    states.find((s) => norm(s.value) === 'backlog') ??
    states.find((s) => s.icon === 1) ??
    states[0]
  );
}
