import { useApolloClient } from '@apollo/client';
import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { generateCuid } from 'src/js/types';
import { storeFile } from 'src/hooks/files/store-file';
import { noticeTooLarge } from 'src/hooks/files/too-large-notice';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import type { ChatRef } from './message-view';
import { useMessageCreate } from './use-message-create';

const FOLDER: Record<ChatRef['kind'], string> = { privat: 'privates', project: 'projects', task: 'tasks', meetingroom: 'meetingrooms' };

/** `<team>/<folder>/<chat>/<code>`: where a chat's attachments are stored. */
export function chatFilePath(teamId: string, chat: ChatRef, code: string): string {
  return [teamId, FOLDER[chat.kind], chat.id, code].join('/');
}

export const SHARED_FILE_BODY = '📁 Shared a File';

export interface ChatUploadState {
  name: string;
  percent: number;
}

/**
 * Posting attachments into a chat, one file after another: the bytes and a thumbnail go to
 * storage, the file is recorded for the chat (and its space), then a file message carries it.
 * `spaceId` is the chat's space (a task chat's task's space); without it nothing is posted.
 * Answers how many files could not be posted for reasons other than their size (a file too
 * large is refused before sending, with its own notice).
 */
export function useChatUpload(chat: ChatRef, spaceId: string | null | undefined) {
  const client = useApolloClient();
  const { t } = useTranslation();
  const { sendMessage } = useMessageCreate();
  const [uploading, setUploading] = useState<ChatUploadState | null>(null);

  const onUploadImage = useCallback(
    async (files: readonly File[], parentId?: string | null): Promise<number> => {
      const teamId = cookieUser()?.teamId;
      if (!teamId || !spaceId) return files.length;
      let failed = 0;
      for (const picked of files) {
        const name = picked.name || 'file';
        setUploading({ name, percent: 0 });
        try {
          const code = crypto.randomUUID();
          const location = chatFilePath(teamId, chat, code);
          const file = await storeFile(
            client,
            picked,
            code,
            location,
            { project: spaceId, task: chat.kind === 'task' ? chat.id : null },
            (percent) => setUploading({ name, percent: Math.round(percent) }),
          );
          if (!file) throw new Error('not recorded');
          await sendMessage(SHARED_FILE_BODY, chat, { id: generateCuid(), file: file.id, parentId: parentId ?? null });
        } catch (error) {
          // A file over the size limit is told apart at once; retrying it would not help.
          if (!noticeTooLarge(t, error, name)) {
            console.error('attachment failed', name, error);
            failed += 1;
          }
        }
      }
      setUploading(null);
      return failed;
    },
    [chat, client, sendMessage, spaceId, t],
  );

  return { onUploadImage, uploading };
}
