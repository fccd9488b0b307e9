import { useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { DEL_FILE } from 'src/js/queries';
import { removeFileFromCache } from 'src/utils/cache-utils/delete-utils';

/** `delFile`, optimistic: the file leaves every cached list at once and comes back on failure. */
export function useFileDelete() {
  const [mutate] = useMutation<{ delFile: { __typename?: 'File'; id: string } | null }>(DEL_FILE);
  const delFile = useCallback(
    async (id: string): Promise<boolean> => {
      try {
        const { data } = await mutate({
          variables: { file: id },
          optimisticResponse: { delFile: { __typename: 'File', id } },
          update: (cache, result) => {
            if (result.data?.delFile?.id) removeFileFromCache(cache, result.data.delFile.id);
          },
        });
        return Boolean(data?.delFile?.id);
      } catch {
        return false;
      }
    },
    [mutate],
  );
  return { delFile };
}
