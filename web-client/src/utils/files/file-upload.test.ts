import { describe, expect, it, vi } from 'vitest';
import type { ApolloClient } from '@apollo/client';
import { FileTooLargeError, MAX_UPLOAD_BYTES, uploadFileToGcs, uploadToSignedUrl, uploadToUrl } from './file-upload';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
const client = {} as ApolloClient<any>;

function fakeXhr(status: number, fail = false) {
  const xhr = {
    status,
    headers: {} as Record<string, string>,
    upload: {} as { onprogress?: (e: { lengthComputable: boolean; loaded: number; total: number }) => void },
    onload: null as null | (() => void),
    onerror: null as null | (() => void),
    open: vi.fn(),
    setRequestHeader(name: string, value: string) {
      xhr.headers[name] = value;
    },
    send: vi.fn(() => {
      xhr.upload.onprogress?.({ lengthComputable: true, loaded: 5, total: 10 });
      xhr.upload.onprogress?.({ lengthComputable: false, loaded: 7, total: 0 });
      queueMicrotask(() => (fail ? xhr.onerror?.() : xhr.onload?.()));
    }),
  };
  return xhr;
}

describe('uploads to signed addresses', () => {
  it.each([
    [200, null],
    [204, 'S3 Upload failed with status 204'],
    [403, 'S3 Upload failed with status 403'],
  ])('a PUT answered %s', async (status, failure) => {
    const xhr = fakeXhr(status);
    const progress: number[] = [];
    const done = uploadToSignedUrl('https://put/x', new Blob(['x']), 'image/png', (p) => progress.push(p), () => xhr as never);
    if (failure) await expect(done).rejects.toThrow(failure);
    else await expect(done).resolves.toBeUndefined();
    expect(xhr.open).toHaveBeenCalledWith('PUT', 'https://put/x');
    expect(xhr.headers['Content-Type']).toBe('image/png');
    expect(progress).toEqual([50]); // only while the total is known
  });

  it('reports a network failure', async () => {
    await expect(uploadToSignedUrl('https://put/x', new Blob(['x']), 'image/png', undefined, () => fakeXhr(0, true) as never)).rejects.toThrow(
      'Upload network error',
    );
  });

  const file = new Blob(['bytes'], { type: 'image/png' });
  const thumb = new Blob(['small'], { type: 'image/jpeg' });
  const addresses = { original: 'https://put/o', thumbnail: 'https://put/t' };

  it('stores the original and its thumbnail beside it', async () => {
    const put = vi.fn(async () => undefined);
    const result = await uploadFileToGcs(client, file, thumb, 't/s/files/c', undefined, { signed: async () => addresses, put });
    expect(result).toEqual({ thumbnailPath: 't/s/files/c_preview' });
    expect(put).toHaveBeenCalledWith('https://put/o', file, 'image/png', undefined);
    expect(put).toHaveBeenCalledWith('https://put/t', thumb, 'image/jpeg');
  });

  it('a thumbnail refused by storage never fails the upload', async () => {
    const put = vi.fn(async (address: string) => {
      if (address === 'https://put/t') throw new Error('S3 Upload failed with status 403');
    });
    const result = await uploadFileToGcs(client, file, thumb, 't/s/files/c', undefined, { signed: async () => addresses, put });
    expect(result).toEqual({});
  });

  it.each([
    ['no upload address', async () => null, async () => undefined],
    ['the original refused', async () => addresses, async (a: string) => (a === 'https://put/o' ? Promise.reject(new Error('403')) : undefined)],
  ])('%s stores nothing to record', async (_why, signed, put) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(await uploadFileToGcs(client, file, thumb, 't/s/files/c', undefined, { signed, put: put as never })).toBeNull();
    error.mockRestore();
  });

  it('a file over the storage limit is refused before anything is asked or sent, with the limit in the message', async () => {
    const huge = { size: MAX_UPLOAD_BYTES + 1, type: 'video/mp4' } as Blob;
    const signed = vi.fn(async () => addresses);
    const put = vi.fn(async () => undefined);
    const refused = uploadFileToGcs(client, huge, undefined, 't/s/files/c', undefined, { signed, put });
    await expect(refused).rejects.toThrow(new FileTooLargeError());
    await expect(refused).rejects.toThrow('File is too large (max 2.0 GB)');
    expect(signed).not.toHaveBeenCalled();
    expect(put).not.toHaveBeenCalled();
    const limit = { size: MAX_UPLOAD_BYTES, type: 'video/mp4' } as Blob;
    await expect(uploadFileToGcs(client, limit, undefined, 't/s/files/c', undefined, { signed, put })).resolves.toEqual({});
  });

  it.each([
    ['signed PUT', () => uploadToSignedUrl('https://put/x', new Blob(['x']), 'image/png', undefined, () => fakeXhr(413) as never)],
    ['editor PUT', () => uploadToUrl(new Blob(['x']), 'https://put/x', async () => new Response('{}', { status: 413 }))],
  ])('storage answering 413 to a %s is told as too large, not as a failure', async (_name, send) => {
    await expect(send()).rejects.toBeInstanceOf(FileTooLargeError);
  });
});
