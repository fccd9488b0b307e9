const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz';

export const RELETTER_DURATION_MS = 280;
export const RELETTER_FRAME_MS = 32;

/**
 * The label part-way through re-lettering: character i has settled once progress reaches
 * (i ÷ length) × 0.5 + 0.45; before that it shows a random letter. Spaces never change.
 */
export function reletteredLabel(target: string, progress: number, random: () => number = Math.random): string {
  const length = target.length;
  let out = '';
  for (let i = 0; i < length; i += 1) {
    const ch = target[i];
    const settled = progress >= (i / length) * 0.5 + 0.45;
    out += ch === ' ' || settled ? ch : LETTERS[Math.floor(random() * LETTERS.length) % LETTERS.length];
  }
  return out;
}

function channels(hex: string): [number, number, number] {
  const value = hex.replace('#', '');
  return [0, 2, 4].map((i) => parseInt(value.slice(i, i + 2), 16)) as [number, number, number];
}

/** A colour between two six-digit hexadecimal colours, interpolated per channel. */
export function mixColor(from: string, to: string, t: number): string {
  const a = channels(from);
  const b = channels(to);
  return `#${a
    .map((v, i) => Math.round(v + (b[i] - v) * t).toString(16).padStart(2, '0'))
    .join('')}`;
}
