// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { colorsIcon, decodeStateIcon, encodeStateIcon } from './state-icon';

describe('decodeStateIcon', () => {
  it.each([
    // code, shape, colour
    [6, 'empty', '#9aafb4'],
    [null, 'empty', '#9aafb4'],
    [undefined, 'empty', '#9aafb4'],
    [0, 'empty', '#9aafb4'],
    [13, 'empty', '#9aafb4'],
    [150, 'empty', '#9aafb4'],
    [105, 'empty', '#9aafb4'],
    [100.5, 'empty', '#9aafb4'],
    [143, 'canceled', '#fcb504'],
    [132, 'done', '#05d677'],
    [114, 'half', '#ff3d67'],
    [2, 'half', '#47a1ed'],
    [4, 'done', '#05d677'],
    [10, 'filled', '#ff3d67'],
    [12, 'done', '#47a1ed'],
  ] as const)('%s reads as %s in %s', (code, shape, color) => {
    const icon = decodeStateIcon(code);
    expect(icon.shape).toBe(shape);
    expect(icon.color).toBe(color);
    expect(icon.done).toBe(shape === 'done');
  });
});

describe('encodeStateIcon', () => {
  it('takes the shape’s own colour when none was picked', () => {
    expect([0, 1, 2, 3, 4].map((s) => encodeStateIcon(s))).toEqual([100, 113, 122, 132, 140]);
  });

  it('round-trips every shape and colour', () => {
    for (let shape = 0; shape < 5; shape++) {
      for (let color = 0; color < 5; color++) {
        const icon = decodeStateIcon(encodeStateIcon(shape, color));
        expect([icon.shapeIndex, icon.colorIndex]).toEqual([shape, color]);
      }
    }
  });

  it('refuses shapes and colours that do not exist', () => {
    expect(() => encodeStateIcon(5)).toThrow(RangeError);
    expect(() => encodeStateIcon(0, 7)).toThrow(RangeError);
  });
});

describe('colorsIcon', () => {
  it.each([
    [132, '#05d677'],
    [141, '#47a1ed'],
    [199, '#9aafb4'],
    [1, '#fb8c72'],
    [12, '#1b79df'],
    [6, '#d5e1e4'],
    [13, '#d5e1e4'],
    [0, '#d5e1e4'],
    [null, '#d5e1e4'],
  ])('%s gives %s', (code, color) => {
    expect(colorsIcon(code)).toBe(color);
  });
});
