import { describe, expect, it } from 'vitest';
import { resolveType, retype, typeFromHeader } from './file-type';

const bytes = (...values: (number | string)[]) =>
  new Uint8Array(values.flatMap((v) => (typeof v === 'string' ? [...v].map((c) => c.charCodeAt(0)) : [v])));

describe('file types from their first bytes', () => {
  it.each([
    [bytes(0x89, 'PNG', 0x0d, 0x0a), 'image/png'],
    [bytes(0xff, 0xd8, 0xff, 0xe0), 'image/jpeg'],
    [bytes('GIF89a'), 'image/gif'],
    [bytes('RIFF', 0, 0, 0, 0, 'WEBP'), 'image/webp'],
    [bytes('RIFF', 0, 0, 0, 0, 'WAVE'), null],
    [bytes('BM', 0, 0), 'image/bmp'],
    [bytes('%PDF-1.7'), 'application/pdf'],
    [bytes(0x1a, 0x45, 0xdf, 0xa3), 'video/webm'],
    [bytes(0, 0, 0, 0x18, 'ftyp', 'heic'), 'image/heic'],
    [bytes(0, 0, 0, 0x18, 'ftyp', 'mif1'), 'image/heic'],
    [bytes(0, 0, 0, 0x18, 'ftyp', 'isom'), 'video/mp4'],
    [bytes('hello world!'), null],
    [bytes(), null],
  ])('%s is %s', (header, type) => expect(typeFromHeader(header)).toBe(type));

  it('keeps a specific type and reads the bytes only for a missing or generic one', async () => {
    const jpeg = [new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 1, 2])];
    expect(await resolveType(new File(jpeg, 'IMG_0001', { type: '' }))).toBe('image/jpeg');
    expect(await resolveType(new File(jpeg, 'IMG_0001', { type: 'application/octet-stream' }))).toBe('image/jpeg');
    expect(await resolveType(new File(jpeg, 'x.txt', { type: 'text/plain' }))).toBe('text/plain');
    expect(await resolveType(new File(['plain text'], 'notes', { type: '' }))).toBe('');
  });

  it('relabels the same bytes, and leaves a file with the right label alone', async () => {
    const file = new File(['abc'], 'a', { type: '' });
    const relabelled = retype(file, 'image/png');
    expect(relabelled.type).toBe('image/png');
    expect(await relabelled.text()).toBe('abc');
    expect((relabelled as File).name).toBe('a');
    expect(retype(relabelled, 'image/png')).toBe(relabelled);
  });
});
