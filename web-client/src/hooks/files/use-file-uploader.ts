import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import type { File as FileRecord } from 'src/js/types/file';
import { storeFile } from './store-file';
import { noticeTooLarge } from './too-large-notice';
import { spaceFilePath, type UploadTarget } from './upload-target';

export interface UploadProgress {
  name: string;
  percent: number;
}

export type { UploadTarget };

/**
 * Uploads picked files in parallel: each gets a fresh code, its type corrected from its first
 * bytes, a thumbnail, its bytes stored, and then its record registered with `setFile`. Files
 * whose bytes or record could not be stored are left out of the answer; one too large for
 * storage is not sent at all, and the user is told the limit.
 */
export function useFileUploader() {
  const client = useApolloClient();
  const { t } = useTranslation();
  const uploadFiles = useCallback(
    async (files: Blob[], target: UploadTarget, onProgress?: (progress: UploadProgress) => void): Promise<FileRecord[]> => {
      const one = async (picked: Blob): Promise<FileRecord | null> => {
        const name = (picked as File).name || 'file';
        const code = crypto.randomUUID();
        const location = spaceFilePath(target.teamId, target.project, code);
        try {
          return await storeFile(client, picked, code, location, target, (percent) => onProgress?.({ name, percent }));
        } catch (error) {
          if (!noticeTooLarge(t, error, name)) console.error('file registration failed', error);
          return null;
        }
      };
      const created = await Promise.all(files.map(one));
      return created.filter((file): file is FileRecord => file !== null);
    },
    [client, t],
  );
  return { uploadFiles };
}
