import { describe, expect, it } from 'vitest';
import { mixColor, reletteredLabel } from './relettering';

describe('loading label re-lettering', () => {
  const scrambled = () => 0; // always "A"
  it.each([
    ['Files', 0, 'AAAAA'],
    ['Files', 0.45, 'FAAAA'],
    ['Files', 0.55, 'FiAAA'],
    ['Files', 0.75, 'FileA'],
    ['Files', 0.86, 'Files'],
    ['Ask AI', 0, 'AAA AA'],
    ['Ask AI', 1, 'Ask AI'],
  ])('"%s" at progress %f shows "%s"', (target, progress, shown) => {
    expect(reletteredLabel(target, progress, scrambled)).toBe(shown);
  });

  it.each([
    ['#000000', '#ffffff', 0.5, '#808080'],
    ['#FCB504', '#0AC9EF', 0, '#fcb504'],
    ['#FCB504', '#0AC9EF', 1, '#0ac9ef'],
  ])('%s to %s at %f is %s', (from, to, t, mixed) => {
    expect(mixColor(from, to, t)).toBe(mixed);
  });
});
