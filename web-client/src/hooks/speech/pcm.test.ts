import { describe, expect, it } from 'vitest';
import { floatsToPcm16, levelFromBytes, rootMeanSquare } from './pcm';

const samples = (buffer: ArrayBuffer) => Array.from(new Int16Array(buffer));

describe('float samples to 16-bit PCM', () => {
  it.each([
    [0, 0],
    [1, 32767],
    [-1, -32768],
    [0.5, 16383],
    [-0.5, -16384],
    [1.7, 32767],
    [-4, -32768],
    [Number.NaN, 0],
  ])('%d becomes %d', (input, expected) => {
    expect(samples(floatsToPcm16([new Float32Array([input])]))).toEqual([expected]);
  });

  it('joins blocks in order, little-endian', () => {
    const buffer = floatsToPcm16([new Float32Array([1]), new Float32Array([]), new Float32Array([-1, 0])]);
    expect(Array.from(new Uint8Array(buffer))).toEqual([0xff, 0x7f, 0x00, 0x80, 0x00, 0x00]);
  });
});

describe('level and loudness', () => {
  it.each([
    [[128, 128, 128], 0],
    [[128, 160, 128], 0.375],
    [[96, 128, 150], 0.375],
    [[128, 192], 0.75],
    [[0, 128], 1],
    [[255, 20], 1],
  ])('bytes %j read as level %d', (bytes, level) => {
    expect(levelFromBytes(new Uint8Array(bytes))).toBeCloseTo(level, 6);
  });

  it('takes the root mean square of the float samples', () => {
    expect(rootMeanSquare(new Float32Array([0.5, -0.5, 0.5, -0.5]))).toBeCloseTo(0.5, 6);
    expect(rootMeanSquare(new Float32Array([3, 4]))).toBeCloseTo(Math.sqrt(12.5), 6);
    expect(rootMeanSquare(new Float32Array([]))).toBe(0);
  });
});
