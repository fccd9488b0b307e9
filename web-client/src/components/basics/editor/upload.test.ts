import { describe, expect, it, vi } from 'vitest';
import { editorUploadPath, readableAddress, storageAddress, uploadToUrl } from './upload';

describe('editor uploads', () => {
  it.each([
    ['doc1', 't1/docs/s1/doc1/c0de'],
    ['', 't1/docs/s1/temp/c0de'],
    [null, 't1/docs/s1/temp/c0de'],
  ])('stores a file of room %s under %s', (room, path) => expect(editorUploadPath('t1', 's1', room, 'c0de')).toBe(path));

  it.each([
    ['https://cdn.example/', 't1/docs/x', 'https://cdn.example/t1/docs/x'],
    ['https://cdn.example', '/t1/docs/x', 'https://cdn.example/t1/docs/x'],
    ['', 't1/docs/x', 't1/docs/x'],
  ])('joins base %s and path %s with one slash', (base, path, address) => expect(storageAddress(path, base)).toBe(address));

  it.each([
    [200, true],
    [204, true],
    [403, 'Upload failed with status 403'],
    [500, 'Upload failed with status 500'],
  ])('a PUT answered %s', async (status, outcome) => {
    const fetchImpl = vi.fn(async () => new Response(null, { status }));
    const file = new Blob(['x'], { type: 'image/png' });
    const result = uploadToUrl(file, 'https://put.example/x', fetchImpl as unknown as typeof fetch);
    if (outcome === true) await expect(result).resolves.toBe(true);
    else await expect(result).rejects.toThrow(outcome as string);
    expect(fetchImpl).toHaveBeenCalledWith('https://put.example/x', expect.objectContaining({ method: 'PUT', headers: { 'Content-Type': 'image/png' } }));
  });

  it('reports a network failure as such', async () => {
    const fetchImpl = vi.fn(async () => {
      throw new TypeError('Failed to fetch');
    });
    await expect(uploadToUrl(new Blob(['x']), 'https://put.example/x', fetchImpl as unknown as typeof fetch)).rejects.toThrow('Upload network error');
    expect(fetchImpl).toHaveBeenCalledWith('https://put.example/x', expect.objectContaining({ headers: { 'Content-Type': 'application/octet-stream' } }));
  });

  it.each([
    ['https://cdn.example/t1/docs/s/d/c', 'signed', 'https://cdn.example/t1/docs/s/d/c?expires=1&sig=x'],
    ['https://cdn.example/t1/docs/s/d/c', 'refused', 'https://cdn.example/t1/docs/s/d/c'],
    ['https://elsewhere.example/pic.png', 'not asked', 'https://elsewhere.example/pic.png'],
    ['https://cdn.example.evil/t1/x', 'not asked', 'https://cdn.example.evil/t1/x'],
  ])('shows stored address %s from a signed one (%s)', async (url, answer, shown) => {
    const query = vi.fn(async () => ({ data: { signedDownloadPublicURLDoc: answer === 'signed' ? `${url}?expires=1&sig=x` : null } }));
    const client = { query } as unknown as Parameters<typeof readableAddress>[0];
    await expect(readableAddress(client, url, 'https://cdn.example/')).resolves.toBe(shown);
    expect(query).toHaveBeenCalledTimes(answer === 'not asked' ? 0 : 1);
  });
});
