import { decodeStateIcon, type StateType } from 'src/js/types';
import type { SelectOption } from 'src/tessel';

/** A state's icon: its shape and colour, as on the board's column headers and menus. */
export function StateDot({ icon }: { icon: number | null | undefined }) {
  const { color, shape } = decodeStateIcon(icon);
  return (
    <span
      className={`qv-state-dot qv-state-dot--${shape}`}
      style={{ borderColor: color, background: shape === 'filled' || shape === 'done' ? color : undefined }}
    />
  );
}

/** The states as the options of a kit select, each with its icon. */
export function stateOptions(states: readonly Pick<StateType, 'id' | 'value' | 'icon'>[]): SelectOption[] {
  return states.map((s) => ({ value: s.id, label: s.value ?? '', icon: <StateDot icon={s.icon} /> }));
}
