import type { ApolloClient } from '@apollo/client';
import { SET_FILE } from 'src/js/queries';
import type { File as FileRecord } from 'src/js/types/file';
import { updateFileCache } from 'src/utils/cache-utils/update-utils';
import { generateFilePreview } from 'src/utils/files/file-preview';
import { resolveType, retype } from 'src/utils/files/file-type';
import { assertUploadable, uploadFileToGcs } from 'src/utils/files/file-upload';

export interface FileOwner {
  project: string;
  task?: string | null;
  folder?: string | null;
}

/**
 * One picked file stored under `location` and then registered with `setFile`: its type corrected
 * from its first bytes and a thumbnail made first. Null when the bytes could not be stored; a
 * refused registration throws, and so does a file too large to store (FileTooLargeError).
 */
export async function storeFile(
  client: ApolloClient<object>,
  picked: Blob,
  code: string,
  location: string,
  owner: FileOwner,
  onProgress?: (percent: number) => void,
): Promise<FileRecord | null> {
  // Before the thumbnail is made: a file storage refuses is not read at all.
  assertUploadable(picked);
  const name = (picked as File).name || 'file';
  const type = (await resolveType(picked)) || 'application/octet-stream';
  const body = retype(picked, type);
  const preview = await generateFilePreview(body, type);
  const stored = await uploadFileToGcs(client, body, preview.thumbnail, location, (percent) => onProgress?.(percent));
  if (!stored) return null;
  const { data } = await client.mutate<{ setFile: FileRecord | null }>({
    mutation: SET_FILE,
    variables: {
      name,
      code,
      type,
      size: picked.size,
      location,
      category: preview.category,
      duration: preview.duration ?? null,
      base64: stored.thumbnailPath ?? null,
      project: owner.project,
      task: owner.task ?? null,
      folder: owner.folder ?? null,
    },
    update: (cache, result) => updateFileCache(cache, result.data?.setFile),
  });
  return data?.setFile ?? null;
}
