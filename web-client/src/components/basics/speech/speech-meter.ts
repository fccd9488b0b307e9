// The dictation meter and clock, as plain numbers so the view stays a drawing of them.

export const METER_BARS = 24;
export const METER_MIN_PX = 4;
export const METER_RANGE_PX = 28;

/** Bar heights for a level 0..1: 4 px at rest, growing towards the middle by up to 28 px. */
export function meterBarHeights(level: number): number[] {
  const middle = (METER_BARS - 1) / 2;
  const clamped = Math.max(0, Math.min(1, Number.isFinite(level) ? level : 0));
  return Array.from({ length: METER_BARS }, (_, i) => METER_MIN_PX + clamped * (1 - Math.abs(i - middle) / middle) * METER_RANGE_PX);
}

/** Minutes and two-digit seconds: 0:07, 12:30. */
export function formatElapsed(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}
