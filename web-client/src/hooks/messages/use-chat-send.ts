import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Message } from 'src/js/types';
import { dispatchToast } from 'src/tessel';
import type { SendPayload } from './composer-document';
import type { ChatRef } from './message-view';
import { useMessageCreate } from './use-message-create';
import { useMessageEdit } from './use-message-edit';

/**
 * What the composer's Enter does in one chat: edit the message being edited, else post a new one.
 * The edit mode ends as the edit is sent; when the edit fails it comes back holding the text
 * that failed, so the next Enter tries the edit again instead of posting that text anew.
 */
export function useChatSend(chat: ChatRef) {
  const { t } = useTranslation();
  const { sendMessage } = useMessageCreate();
  const { ediMessage } = useMessageEdit();
  const [editing, setEditing] = useState<Message | null>(null);

  const send = useCallback(
    async (payload: SendPayload, parentId?: string) => {
      const target = editing;
      try {
        if (target) {
          setEditing(null);
          await ediMessage(target, payload.body, payload.entities);
        } else {
          await sendMessage(payload.body, chat, { parentId, entities: payload.entities });
        }
      } catch (error) {
        if (target) setEditing({ ...target, body: payload.body });
        dispatchToast({
          variant: 'error',
          title: t('chats.sendFailed', { defaultValue: 'Message not sent' }),
          description: t('chats.sendFailedText', { defaultValue: 'Please try again.' }),
        });
        throw error;
      }
    },
    [chat, ediMessage, editing, sendMessage, t],
  );

  return { editing, setEditing, send };
}
