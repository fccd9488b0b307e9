import type { ApolloClient } from '@apollo/client';
import { SIGNED_DOWNLOAD_PUBLIC_URL_DOC, SIGNED_UPLOAD_URL } from 'src/js/queries';
import { config } from 'src/utils/startup/config';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Client = ApolloClient<any>;

/** `<team>/docs/<space>/<room or temp>/<code>`: where a file put into a document is stored. */
export function editorUploadPath(teamId: string, spaceId: string, room: string | null | undefined, code: string): string {
  return [teamId, 'docs', spaceId, room || 'temp', code].join('/');
}

/** The storage address of a path: the file-storage base and the path joined by exactly one "/". */
export function storageAddress(path: string, base: string = config.storageUrl): string {
  if (!base) return path;
  return `${base.replace(/\/+$/, '')}/${path.replace(/^\/+/, '')}`;
}

export async function signedUploadAddress(client: Client, path: string, type: string): Promise<string | null> {
  const { data } = await client.query<{ signedUploadURL: { original?: string | null } | null }>({
    query: SIGNED_UPLOAD_URL,
    variables: { filename: path, filetype: type },
    fetchPolicy: 'no-cache',
    errorPolicy: 'all',
    context: { silentError: true },
  });
  return data?.signedUploadURL?.original ?? null;
}

/**
 * Storage refuses unsigned reads, so an address of this storage kept in a document is exchanged
 * for a short-lived signed one before it is shown; any other address is shown as it is, and so
 * is a stored one the server will not sign (the block then shows a broken image, not an error).
 */
export async function readableAddress(client: Client, url: string, base: string = config.storageUrl): Promise<string> {
  if (!base || !url.startsWith(`${base.replace(/\/+$/, '')}/`)) return url;
  const { data } = await client.query<{ signedDownloadPublicURLDoc: string | null }>({
    query: SIGNED_DOWNLOAD_PUBLIC_URL_DOC,
    variables: { url },
    fetchPolicy: 'no-cache',
    errorPolicy: 'all',
    context: { silentError: true },
  });
  return data?.signedDownloadPublicURLDoc ?? url;
}

/** PUT with the file's type; any 2xx succeeds. */
export function uploadToUrl(file: Blob, address: string, fetchImpl: typeof fetch = fetch): Promise<true> {
  return fetchImpl(address, {
    method: 'PUT',
    headers: { 'Content-Type': file.type || 'application/octet-stream' },
    body: file,
  }).then(
    (res) => {
      if (res.status < 200 || res.status >= 300) throw new Error(`Upload failed with status ${res.status}`);
      return true as const;
    },
    () => {
      throw new Error('Upload network error');
    },
  );
}

export interface EditorUploadTarget {
  teamId: string;
  spaceId: string;
  room: string;
}

/** Uploads one file and returns the address the block stores. */
export async function uploadEditorFile(client: Client, target: EditorUploadTarget, file: File): Promise<string> {
  const path = editorUploadPath(target.teamId, target.spaceId, target.room, crypto.randomUUID());
  const type = file.type || 'application/octet-stream';
  const address = await signedUploadAddress(client, path, type);
  if (!address) throw new Error('Uploads are not available');
  await uploadToUrl(file, address);
  return storageAddress(path);
}

let probe: Promise<boolean> | null = null;

/**
 * Whether the server hands out upload addresses at all. Asked once per page: a server without
 * storage answers null, and the editor then hides its upload entry instead of failing each drop.
 */
export function uploadsAvailable(client: Client, teamId: string): Promise<boolean> {
  probe ??= signedUploadAddress(client, editorUploadPath(teamId, 'probe', 'probe', 'probe'), 'application/octet-stream')
    .then((address) => address !== null)
    .catch(() => false);
  return probe;
}
