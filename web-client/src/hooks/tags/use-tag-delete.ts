import { useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { DEL_TAG } from 'src/js/queries';
import type { Tag } from 'src/js/types';
import { useDialog } from 'src/tessel';
import { removeTagFromCache } from 'src/utils/cache-utils/delete-utils';
import { optimisticResponses } from 'src/utils/optimistic';

export function useTagDelete() {
  const { t } = useTranslation();
  const { openDialog } = useDialog();
  const [mutate] = useMutation(DEL_TAG);
  const delTag = useCallback(
    async (id: string): Promise<boolean> => {
      try {
        await mutate({
          variables: { id },
          optimisticResponse: optimisticResponses.delTag({ id }),
          update: (cache) => removeTagFromCache(cache, id),
        });
        return true;
      } catch (error) {
        console.error('Tag deletion failed:', error);
        return false;
      }
    },
    [mutate],
  );
  const handleDeleteTag = useCallback(
    (tag: Pick<Tag, 'id' | 'name'>, isSprint: boolean, after?: () => void) => {
      openDialog({
        title: `${t('workspace.delete')} ${isSprint ? t('workspace.list') : t('workspace.tag')} ${tag.name ?? ''}`.trim(),
        primaryButton: {
          text: t('workspace.delete'),
          variant: 'danger',
          onClick: () => void delTag(tag.id).then((ok) => ok && after?.()),
        },
        secondaryButton: { text: t('workspace.discard') },
      });
    },
    [delTag, openDialog, t],
  );
  return { delTag, handleDeleteTag };
}
