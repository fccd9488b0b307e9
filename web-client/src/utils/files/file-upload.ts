// Bytes go straight to storage: the server signs a PUT address per object (and one for its
// `_preview` thumbnail), the browser sends the bytes there, and only then is the file recorded.
import type { ApolloClient } from '@apollo/client';
import { readableSize } from 'src/components/basics/gallery/gallery-items';
import { SIGNED_UPLOAD_URL } from 'src/js/queries';
import { THUMBNAIL_SUFFIX, THUMBNAIL_TYPE } from './file-preview';

/** The largest file storage keeps (the server's default object limit). */
export const MAX_UPLOAD_BYTES = 2 * 1024 ** 3;

/** A file refused for its size: checked before anything is sent, or answered 413 by storage. */
export class FileTooLargeError extends Error {
  constructor(readonly maxBytes: number = MAX_UPLOAD_BYTES) {
    super(`File is too large (max ${readableSize(maxBytes)})`);
    this.name = 'FileTooLargeError';
  }
}

/** Throws FileTooLargeError for a file storage would refuse, so no time is spent sending it. */
export function assertUploadable(file: Blob, maxBytes: number = MAX_UPLOAD_BYTES): void {
  if (file.size > maxBytes) throw new FileTooLargeError(maxBytes);
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Client = ApolloClient<any>;

export interface SignedUploadAddresses {
  original: string;
  thumbnail: string | null;
}

/** PUT addresses for `path` and its thumbnail, or null when the server gives none. */
export async function signedUploadUrls(client: Client, path: string, type: string): Promise<SignedUploadAddresses | null> {
  const { data } = await client.query<{ signedUploadURL: { original?: string | null; thumbnail?: string | null } | null }>({
    query: SIGNED_UPLOAD_URL,
    variables: { filename: path, filetype: type },
    fetchPolicy: 'no-cache',
    errorPolicy: 'all',
    context: { silentError: true },
  });
  const original = data?.signedUploadURL?.original;
  return original ? { original, thumbnail: data?.signedUploadURL?.thumbnail ?? null } : null;
}

type XhrFactory = () => Pick<XMLHttpRequest, 'open' | 'setRequestHeader' | 'send' | 'status' | 'onload' | 'onerror' | 'upload'>;

/** PUT with progress (0..100 while the total is known); only 200 counts as stored. */
export function uploadToSignedUrl(
  address: string,
  body: Blob,
  type: string,
  onProgress?: (percent: number) => void,
  makeXhr: XhrFactory = () => new XMLHttpRequest(),
): Promise<void> {
  return new Promise((resolve, reject) => {
    const xhr = makeXhr();
    xhr.open('PUT', address);
    xhr.setRequestHeader('Content-Type', type);
    if (onProgress && xhr.upload) {
      xhr.upload.onprogress = (event) => {
        if (event.lengthComputable && event.total > 0) onProgress((event.loaded / event.total) * 100);
      };
    }
    xhr.onload = () => {
      if (xhr.status === 200) resolve();
      else reject(xhr.status === 413 ? new FileTooLargeError() : new Error(`S3 Upload failed with status ${xhr.status}`));
    };
    xhr.onerror = () => reject(new Error('Upload network error'));
    xhr.send(body);
  });
}

/** PUT with the file's type; any 2xx succeeds (the editors' inline uploads). */
export function uploadToUrl(file: Blob, address: string, fetchImpl: typeof fetch = fetch): Promise<true> {
  return fetchImpl(address, {
    method: 'PUT',
    headers: { 'Content-Type': file.type || 'application/octet-stream' },
    body: file,
  }).then(
    (res) => {
      if (res.status === 413) throw new FileTooLargeError();
      if (res.status < 200 || res.status >= 300) throw new Error(`Upload failed with status ${res.status}`);
      return true as const;
    },
    () => {
      throw new Error('Upload network error');
    },
  );
}

export interface StoredUpload {
  /** The `_preview` path when the thumbnail was stored. */
  thumbnailPath?: string;
}

export interface UploadDeps {
  signed?: typeof signedUploadUrls;
  put?: typeof uploadToSignedUrl;
}

/**
 * Stores a file and its thumbnail at `path`. A failed thumbnail only means no thumbnail path;
 * when no address can be had or the original is not stored, the failure is logged and null
 * returned, so the caller records nothing. A file too large for storage throws
 * FileTooLargeError instead, so the caller can say why.
 */
export async function uploadFileToGcs(
  client: Client,
  file: Blob,
  thumbnail: Blob | undefined,
  path: string,
  onProgress?: (percent: number) => void,
  deps: UploadDeps = {},
): Promise<StoredUpload | null> {
  const signed = deps.signed ?? signedUploadUrls;
  const put = deps.put ?? uploadToSignedUrl;
  assertUploadable(file);
  try {
    const addresses = await signed(client, path, file.type);
    if (!addresses) throw new Error('no upload address');
    const thumbnailStored =
      thumbnail && addresses.thumbnail
        ? put(addresses.thumbnail, thumbnail, THUMBNAIL_TYPE).then(
            () => true,
            () => false,
          )
        : Promise.resolve(false);
    const [, stored] = await Promise.all([put(addresses.original, file, file.type, onProgress), thumbnailStored]);
    return stored ? { thumbnailPath: `${path}${THUMBNAIL_SUFFIX}` } : {};
  } catch (error) {
    if (error instanceof FileTooLargeError) throw error;
    console.error('upload failed', error);
    return null;
  }
}
