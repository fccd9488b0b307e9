import { describe, expect, it } from 'vitest';
import { galleryListVariables, previewKind, readableSize, stepIndex } from './gallery-items';

describe('gallery helpers', () => {
  it.each([
    [0, 1, 3, 1],
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [0, 1, 1, 0],
    [0, -1, 0, 0],
  ])('from %i by %i in %i goes to %i', (index, delta, count, expected) => {
    expect(stepIndex(index, delta, count)).toBe(expected);
  });

  it.each([
    [{ task: 't1' }, null, { task: 't1' }],
    [{ project: 's1', task: '' }, null, { project: 's1' }],
    [undefined, { folder: { id: 'f1' }, project: { id: 's1' } }, { folder: 'f1' }],
    [undefined, { project: { id: 's1' } }, { project: 's1' }],
    ['junk', {}, null],
    [{ other: 'x' }, null, null],
  ])('opened with %j on %j steps through %j', (category, file, expected) => {
    expect(galleryListVariables(category, file)).toEqual(expected);
  });

  it.each([
    [512, '512 bytes'],
    [2048, '2.0 KB'],
    [5 * 1024 * 1024, '5.0 MB'],
  ])('%i bytes read %j', (bytes, text) => {
    expect(readableSize(bytes)).toBe(text);
  });

  it.each([
    ['image/png', 'picture'],
    ['video/mp4', 'video'],
    ['text/html', 'frame'],
    ['application/pdf', 'pdf'],
    ['application/zip', 'other'],
    [null, 'other'],
  ])('%j previews as %j', (type, kind) => {
    expect(previewKind(type)).toBe(kind);
  });
});
