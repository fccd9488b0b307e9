import { useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { DEL_MESSAGE } from 'src/js/queries';
import type { Message } from 'src/js/types';
import { useDialog } from 'src/tessel';
import { updateMessageCache } from 'src/utils/cache-utils/update-message';
import { optimisticResponses } from 'src/utils/optimistic';

/** Deleting one's own message, after the person confirms it. */
export function useMessageDelete() {
  const { t } = useTranslation();
  const dialog = useDialog();
  const [mutate] = useMutation<{ delMessage: Message }>(DEL_MESSAGE);

  const delMessage = useCallback(
    (message: Message) =>
      mutate({
        variables: { id: message.id },
        optimisticResponse: optimisticResponses.delMessage({ id: message.id }) as { delMessage: Message },
        // The removal needs the thread parent, which the answer of a deletion does not carry.
        update: (cache, { data }) =>
          updateMessageCache(cache, data?.delMessage ? { ...data.delMessage, parentId: message.parentId ?? message.parent?.id ?? null } : null),
      }),
    [mutate],
  );

  const deleteMessage = useCallback(
    (message: Message) => {
      const name = t('chats.message', { defaultValue: 'Message' });
      dialog.openDialog({
        title: t('chats.deleteTitle', { defaultValue: 'Delete {{name}}', name }),
        body: t('chats.deleteConfirm', {
          defaultValue: 'Are you sure you want to delete this {{name}}? It will be moved to Recently Deleted and permanently deleted after 30 days.',
          name,
        }),
        primaryButton: { text: t('chats.delete', { defaultValue: 'Delete' }), variant: 'danger', onClick: () => void delMessage(message).catch(() => undefined) },
        secondaryButton: { text: t('chats.cancel', { defaultValue: 'Cancel' }) },
      });
    },
    [delMessage, dialog, t],
  );

  return { deleteMessage, delMessage };
}
