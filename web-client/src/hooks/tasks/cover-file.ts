import type { ApolloClient } from '@apollo/client';
import { signedUploadUrls, uploadToSignedUrl } from 'src/utils/files/file-upload';

/** Largest cover image accepted for upload. */
export const MAX_COVER_BYTES = 10 * 1024 * 1024;

export type CoverFileProblem = 'notImage' | 'tooLarge';

/** Why a picked file cannot become a cover, or null when it can. */
export function coverFileProblem(file: Pick<File, 'type' | 'size'>): CoverFileProblem | null {
  if (!file.type.startsWith('image/')) return 'notImage';
  if (file.size > MAX_COVER_BYTES) return 'tooLarge';
  return null;
}

/**
 * Uploads a picked cover as a file, to the user's own staging folder of covers, and answers its
 * path: `uploadPublicFile` copies it from there to the public cover. Sending files as data
 * addresses in the request instead would put a third more bytes through the API, in memory.
 */
export async function stageCover(client: ApolloClient<object>, file: Blob, user: { id: string; teamId: string }): Promise<string> {
  const path = [user.teamId, 'covers', user.id, crypto.randomUUID()].join('/');
  const addresses = await signedUploadUrls(client, path, file.type);
  if (!addresses) throw new Error('no upload address');
  await uploadToSignedUrl(addresses.original, file, file.type);
  return path;
}

/**
 * The address a stored cover can be shown from. Only web and inline image addresses are drawn;
 * an empty value means no cover, and stored paths need a signed address first.
 */
export function displayableCover(cover: string | null | undefined): string | null {
  if (!cover) return null;
  if (/^https?:\/\//i.test(cover) || /^data:image\//i.test(cover)) return cover;
  return null;
}

/** The search a cover picker starts with: the first word of the item's title. */
export function firstWord(title: string | null | undefined): string {
  return (title ?? '').trim().split(/\s+/)[0] ?? '';
}
