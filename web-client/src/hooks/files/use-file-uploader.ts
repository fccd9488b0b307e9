import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import type { File as FileRecord } from 'src/js/types/file';
import { storeFile } from './store-file';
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
        try {
          return await storeFile(client, picked, code, location, target, (percent) => onProgress?.({ name, percent }));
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
