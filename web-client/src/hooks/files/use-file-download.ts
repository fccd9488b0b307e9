import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import { SIGNED_DOWNLOAD_PUBLIC_URL } from 'src/js/queries';
import type { File as FileRecord } from 'src/js/types/file';
import { resolveFileUrl } from 'src/utils/files/file-address';

const PAUSE_MS = 500;

function saveBlob(blob: Blob, name: string) {
  const address = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), 1000);
}

/** Saves files one after another under their names; a file that fails is logged and skipped. */
export function useFileDownload() {
  const client = useApolloClient();
  const downloadFiles = useCallback(
    async (files: FileRecord[]) => {
      for (const [index, file] of files.entries()) {
        if (index > 0) await new Promise((resolve) => setTimeout(resolve, PAUSE_MS));
        try {
          const { data } = await client.query<{ signedDownloadPublicURL: string | null }>({
            query: SIGNED_DOWNLOAD_PUBLIC_URL,
            variables: { file: file.id },
            fetchPolicy: 'no-cache',
            errorPolicy: 'all',
            context: { silentError: true },
          });
          const address = data?.signedDownloadPublicURL || resolveFileUrl(file);
          const response = await fetch(address);
          if (!response.ok) throw new Error(`download failed with status ${response.status}`);
          saveBlob(await response.blob(), file.name || 'file');
        } catch (error) {
          console.error('download failed', file.id, error);
        }
      }
    },
    [client],
  );
  return { downloadFiles };
}
