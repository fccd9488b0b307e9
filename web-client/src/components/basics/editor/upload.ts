import type { ApolloClient } from '@apollo/client';
import { SIGNED_DOWNLOAD_PUBLIC_URL_DOC } from 'src/js/queries';
import { config } from 'src/utils/startup/config';
import { storageAddress } from 'src/utils/files/file-address';
import { resolveType, retype } from 'src/utils/files/file-type';
import { assertUploadable, signedUploadUrls, uploadToUrl } from 'src/utils/files/file-upload';

// Editor uploads go through the shared upload service; these names stay for the editor.
export { storageAddress, uploadToUrl };

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Client = ApolloClient<any>;

/** `<team>/docs/<space>/<room or temp>/<code>`: where a file put into a document is stored. */
export function editorUploadPath(teamId: string, spaceId: string, room: string | null | undefined, code: string): string {
  return [teamId, 'docs', spaceId, room || 'temp', code].join('/');
}

export async function signedUploadAddress(client: Client, path: string, type: string): Promise<string | null> {
  return (await signedUploadUrls(client, path, type))?.original ?? null;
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

export interface EditorUploadTarget {
  teamId: string;
  spaceId: string;
  room: string;
}

/** Uploads one file and returns the address the block stores. */
export async function uploadEditorFile(client: Client, target: EditorUploadTarget, file: File): Promise<string> {
  assertUploadable(file);
  const path = editorUploadPath(target.teamId, target.spaceId, target.room, crypto.randomUUID());
  // A file whose name lost its extension is stored under the type its first bytes name.
  const type = (await resolveType(file)) || 'application/octet-stream';
  const address = await signedUploadAddress(client, path, type);
  if (!address) throw new Error('Uploads are not available');
  await uploadToUrl(retype(file, type), address);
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
