import { describe, expect, it } from 'vitest';
import { normalizePublicAssetUrl, parseFileCoverId, previewSources, resolveFileUrl, thumbnailOf, tileSource } from './file-address';
import { thumbnailSize } from './file-preview';

const BASE = 'https://cdn.example';

describe('addresses of stored files', () => {
  it.each([
    [{ url: 'https://s.example/t/x?sig=1', location: 't/x' }, BASE, 'https://s.example/t/x?sig=1'],
    [{ url: '//s.example/t/x', location: 't/x' }, BASE, '//s.example/t/x'],
    [{ url: null, location: 't/x' }, BASE, 'https://cdn.example/t/x'],
    [{ url: 'relative', location: 't/x' }, BASE, 'https://cdn.example/t/x'],
    [{ url: null, location: 't/x' }, '', '/t/x'],
    [{ url: 'relative', location: null }, BASE, 'relative'],
  ])('resolveFileUrl(%o) under %s', (file, base, address) => expect(resolveFileUrl(file, base)).toBe(address));

  it.each([
    ['https://elsewhere.example/a.png', BASE, 'https://elsewhere.example/a.png'],
    ['t/covers/a', BASE, 'https://cdn.example/t/covers/a'],
    ['t/covers/a', '', 't/covers/a'],
    ['data:image/png;base64,AA', BASE, 'data:image/png;base64,AA'],
  ])('normalizePublicAssetUrl(%s) under %s', (value, base, address) => expect(normalizePublicAssetUrl(value, base)).toBe(address));

  it.each([
    ['quorvane-file:f1', 'f1'],
    ['quorvane-file:', null],
    ['https://cdn.example/a.png', null],
    [null, null],
  ])('parseFileCoverId(%s)', (cover, id) => expect(parseFileCoverId(cover)).toBe(id));

  it.each([
    [{ base64: null, url: 'u' }, null],
    [{ base64: 'https://s/x.mp4', url: 'https://s/x.mp4' }, null], // old files keep the original there
    [{ base64: 'data:image/jpeg;base64,AA', url: 'u' }, 'data:image/jpeg;base64,AA'],
    [{ base64: 'data:video/mp4;base64,AA', url: 'u' }, null],
    [{ base64: 't/s/files/c_preview', url: 'u' }, null], // a bare path would hit the web server
    [{ base64: 'https://s/t/s/files/c_preview?expires=1&sig=x', url: 'u' }, 'https://s/t/s/files/c_preview?expires=1&sig=x'],
    [{ base64: 'https://s/pic.WEBP#x', url: 'u' }, 'https://s/pic.WEBP#x'],
    [{ base64: 'https://s/doc.pdf', url: 'u' }, null],
  ])('thumbnailOf(%o)', (file, thumb) => expect(thumbnailOf(file)).toBe(thumb));

  it('tries the thumbnail, then the original of a picture only', () => {
    const picture = { base64: 'https://s/c_preview', url: 'https://s/c', type: 'image/png', name: 'a.png', location: 'c' };
    expect(previewSources(picture)).toEqual(['https://s/c_preview', 'https://s/c']);
    expect(previewSources({ ...picture, type: 'application/pdf' })).toEqual(['https://s/c_preview']);
    expect(previewSources({ ...picture, base64: null, type: '', name: 'holiday.JPG' })).toEqual(['https://s/c']);
    expect(previewSources({ ...picture, base64: null, type: 'video/mp4' })).toEqual([]);
  });

  it.each([
    ['https://cdn.example/t/x_preview', 'https://cdn.example/t/x_preview?imop=Resize,width=480;Convert,format=webp'],
    ['https://cdn.example/t/x?expires=1&sig=x', 'https://cdn.example/t/x?expires=1&sig=x'],
    ['https://other.example/t/x', 'https://other.example/t/x'],
  ])('tileSource(%s)', (address, tile) => expect(tileSource(address, 480, BASE)).toBe(tile));

  it('never resizes without a storage base', () => expect(tileSource('/t/x', 96, '')).toBe('/t/x'));

  it.each([
    [100, 50, 100, 50],
    [4000, 3000, 720, 540],
    [3000, 4000, 540, 720],
    [721, 1, 720, 1],
  ])('a %sx%s picture has a %sx%s thumbnail', (w, h, tw, th) => expect(thumbnailSize(w, h)).toEqual({ width: tw, height: th }));
});
