import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import { SET_FILE } from 'src/js/queries';
import type { File as FileRecord } from 'src/js/types/file';
import { updateFileCache } from 'src/utils/cache-utils/update-utils';
import { generateFilePreview } from 'src/utils/files/file-preview';
import { resolveType, retype } from 'src/utils/files/file-type';
import { uploadFileToGcs } from 'src/utils/files/file-upload';
import { spaceFilePath, type UploadTarget } from './upload-target';

export interface UploadProgress {
  name: string;
  percent: number;
}

export type { UploadTarget };

/**
 * Uploads picked files in parallel: each gets a fresh code, its type corrected from its first
 * bytes, a thumbnail, its bytes stored, and then its record registered with `setFile`. Files
 * whose bytes or record could not be stored are left out of the answer.
 */
export function useFileUploader() {
  const client = useApolloClient();
  const uploadFiles = useCallback(
    async (files: Blob[], target: UploadTarget, onProgress?: (progress: UploadProgress) => void): Promise<FileRecord[]> => {
      const one = async (picked: Blob): Promise<FileRecord | null> => {
        const name = (picked as File).name || 'file';
        const code = crypto.randomUUID();
        const location = spaceFilePath(target.teamId, target.project, code);
        const type = (await resolveType(picked)) || 'application/octet-stream';
        const body = retype(picked, type);
        const preview = await generateFilePreview(body, type);
        const stored = await uploadFileToGcs(client, body, preview.thumbnail, location, (percent) => onProgress?.({ name, percent }));
        if (!stored) return null;
        try {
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
              project: target.project,
              task: target.task ?? null,
              folder: target.folder ?? null,
            },
            update: (cache, result) => updateFileCache(cache, result.data?.setFile),
          });
          return data?.setFile ?? null;
        } catch (error) {
          console.error('file registration failed', error);
          return null;
        }
      };
      const created = await Promise.all(files.map(one));
      return created.filter((file): file is FileRecord => file !== null);
    },
    [client],
  );
  return { uploadFiles };
}
