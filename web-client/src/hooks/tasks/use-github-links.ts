import { useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { LINK_GITHUB_PR, LINK_TASK_RESOURCE, UNLINK_TASK_RESOURCE } from 'src/js/queries';
import { dispatchToast } from 'src/tessel';
import { isGithubPullRequest, parseHttpUrl } from './link-target';

export function useGithubLinks(taskId: string, refetch: () => unknown) {
  const { t } = useTranslation();
  const [linkPr] = useMutation(LINK_GITHUB_PR);
  const [linkResource] = useMutation(LINK_TASK_RESOURCE);
  const [unlink] = useMutation(UNLINK_TASK_RESOURCE);
  const error = useCallback(
    (description: string) => dispatchToast({ variant: 'error', title: t('tasks.links.error', { defaultValue: 'Error' }), description }),
    [t],
  );

  /** Links a web address; anything that is not http(s) is refused before it is sent. */
  const addLink = useCallback(
    async (text: string) => {
      const url = parseHttpUrl(text);
      if (!url) {
        error(t('tasks.links.invalid', { defaultValue: 'Please enter a valid URL' }));
        return false;
      }
      try {
        const result = isGithubPullRequest(url)
          ? await linkPr({ variables: { taskId, prUrl: url.href }, errorPolicy: 'all' })
          : await linkResource({ variables: { taskId, url: url.href }, errorPolicy: 'all' });
        const data = result.data as Record<string, unknown> | null | undefined;
        if (result.errors?.length || !data || !Object.values(data).some(Boolean)) throw new Error('not linked');
        await refetch();
        dispatchToast({ variant: 'success', title: t('tasks.links.linked', { defaultValue: 'Linked' }), description: t('tasks.links.linkedText', { defaultValue: 'Resource linked successfully' }) });
        return true;
      } catch {
        error(t('tasks.links.failed', { defaultValue: 'Failed to link resource' }));
        return false;
      }
    },
    [taskId, linkPr, linkResource, refetch, error, t],
  );

  const removeLink = useCallback(
    async (resourceId: string) => {
      try {
        const result = await unlink({ variables: { taskId, resourceId }, errorPolicy: 'all' });
        if (result.errors?.length || !result.data?.unlinkTaskResource) throw new Error('not removed');
        await refetch();
        dispatchToast({ variant: 'success', title: t('tasks.links.removed', { defaultValue: 'Removed' }), description: t('tasks.links.removedText', { defaultValue: 'Resource removed successfully' }) });
      } catch {
        error(t('tasks.links.removeFailed', { defaultValue: 'Failed to remove resource' }));
      }
    },
    [taskId, unlink, refetch, error, t],
  );

  return { addLink, removeLink };
}
