// Sample arithmetic of dictation: what is sent, and what the meter and the silence stop read.

/**
 * Joins float blocks into one little-endian 16-bit PCM buffer. Samples are clamped to −1..1
 * first; negative values scale by 32768 and positive ones by 32767, so both ends fit exactly.
 */
export function floatsToPcm16(blocks: readonly Float32Array[]): ArrayBuffer {
  const total = blocks.reduce((n, b) => n + b.length, 0);
  const out = new DataView(new ArrayBuffer(total * 2));
  let offset = 0;
  for (const block of blocks) {
    for (const raw of block) {
      const s = Number.isNaN(raw) ? 0 : Math.max(-1, Math.min(1, raw));
      out.setInt16(offset, Math.trunc(s < 0 ? s * 32768 : s * 32767), true);
      offset += 2;
    }
  }
  return out.buffer;
}

/** The meter's level from byte samples centred on 128: the largest deviation, boosted by half, at most 1. */
export function levelFromBytes(bytes: Uint8Array): number {
  let peak = 0;
  for (const b of bytes) peak = Math.max(peak, Math.abs(b - 128));
  return Math.min(1, (peak / 128) * 1.5);
}

export function rootMeanSquare(samples: Float32Array): number {
  if (samples.length === 0) return 0;
  let sum = 0;
  for (const s of samples) sum += s * s;
  return Math.sqrt(sum / samples.length);
}
