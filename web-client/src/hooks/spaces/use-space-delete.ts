import { useMutation } from '@apollo/client';
import { createElement, useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { DEL_PROJECT } from 'src/js/queries';
import type { Project } from 'src/js/types';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useDialog } from 'src/tessel';
import { removeProjectFromCache } from 'src/utils/cache-utils/delete-utils';
import { optimisticResponses } from 'src/utils/optimistic';
import { SpaceBadge } from 'src/components/Dashboard/Navigation/SpaceBadge';
import { useSpaceData } from './use-space-data';

/** Where a user goes after leaving a space: the first of their other spaces, or the start. */
export function pathAfterLeaving(spaces: readonly Pick<Project, 'id'>[], leftId: string): string {
  const next = spaces.find((s) => s.id !== leftId);
  return next ? `/${next.id}` : '/';
}

/** Leaving a space: the user's membership ends; the space goes when its last member leaves. */
export function useSpaceDelete() {
  const { t } = useTranslation();
  const { openDialog } = useDialog();
  const navigate = useNavigate();
  const { spaces } = useSpaceData();
  const [mutate, { loading }] = useMutation<{ delProject: { id: string } | null }>(DEL_PROJECT);

  const leave = useCallback(
    async (spaceId: string): Promise<boolean> => {
      try {
        await mutate({
          variables: { project: spaceId },
          optimisticResponse: optimisticResponses.delProject({ project: spaceId }),
          update: (cache) => removeProjectFromCache(cache, spaceId),
        });
        return true;
      } catch (error) {
        console.error('Leaving the space failed:', error);
        return false;
      }
    },
    [mutate],
  );

  /** Asks first; then leaves, closes any dialog and moves on to the next space. */
  const handleDelete = useCallback(
    (space: Project) => {
      const after = pathAfterLeaving(spaces, space.id);
      openDialog({
        title: space.name ?? '',
        image: createElement(SpaceBadge, { space, size: 48 }),
        body: t('workspace.leaveConfirm', { name: t('workspace.space') }),
        primaryButton: {
          text: t('workspace.leave'),
          variant: 'danger',
          onClick: () => {
            useDashboardStore.getState().setModal(undefined);
            void leave(space.id).then((ok) => {
              if (ok) navigate(after);
            });
          },
        },
        secondaryButton: { text: t('workspace.cancel') },
      });
    },
    [leave, navigate, openDialog, spaces, t],
  );

  return { delProject: leave, leave, handleDelete, leaving: loading };
}
