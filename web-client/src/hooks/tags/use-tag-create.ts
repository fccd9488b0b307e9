import { useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { SET_TAG } from 'src/js/queries';
import type { Tag } from 'src/js/types';
import { randomTagColor } from 'src/js/utils/tag-colors';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useDialog } from 'src/tessel';
import { optimisticResponses } from 'src/utils/optimistic';
import { appendTagToSpaceList } from './tag-list-cache';

export const LIST_COLOR = '#d5e1e4';

/** Creates tags and lists of a space. A blank name sends nothing. */
export function useTagCreate(projectId: string | null | undefined) {
  const { t } = useTranslation();
  const { openDialog } = useDialog();
  const [mutate, { loading }] = useMutation<{ setTag: Tag | null }>(SET_TAG);

  const setTag = useCallback(
    async (name: string, isSprint: boolean, color?: string): Promise<Tag | null> => {
      const trimmed = name.trim();
      if (!trimmed || !projectId) return null;
      const variables = { name: trimmed, project: projectId, isSprint, color: color ?? (isSprint ? LIST_COLOR : randomTagColor().background) };
      try {
        const { data } = await mutate({
          variables,
          optimisticResponse: optimisticResponses.setTag(variables) as unknown as { setTag: Tag },
          update: (cache, result) => appendTagToSpaceList(cache, projectId, result.data?.setTag),
        });
        return data?.setTag ?? null;
      } catch (error) {
        console.error('Tag creation failed:', error);
        return null;
      }
    },
    [mutate, projectId],
  );

  /** A tag through the creation dialog, a list through the list dialog; the callback gets the server id. */
  const handleNewTag = useCallback(
    (isSprint: boolean, callback?: (id: string) => void) => {
      if (isSprint) {
        useDashboardStore.getState().setModal('newList', { projectId, callback });
        return;
      }
      openDialog({
        variant: 'creation',
        title: `${t('workspace.create')} ${t('workspace.tag')}`,
        description: t('workspace.typeName'),
        primaryButton: {
          text: t('workspace.create'),
          onClick: (name) => {
            void setTag(name, false).then((tag) => {
              if (tag?.id && callback) callback(tag.id);
            });
          },
        },
        secondaryButton: { text: t('workspace.discard') },
      });
    },
    [openDialog, projectId, setTag, t],
  );

  return { setTag, handleNewTag, creating: loading };
}
