import { useApolloClient } from '@apollo/client';
import { useCallback, useState } from 'react';
import { SET_FILE } from 'src/js/queries';
import { generateCuid } from 'src/js/types';
import type { File as FileRecord } from 'src/js/types/file';
import { updateFileCache } from 'src/utils/cache-utils/update-utils';
import { generateFilePreview } from 'src/utils/files/file-preview';
import { resolveType, retype } from 'src/utils/files/file-type';
import { uploadFileToGcs } from 'src/utils/files/file-upload';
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
 * Answers how many files could not be posted.
 */
export function useChatUpload(chat: ChatRef, spaceId: string | null | undefined) {
  const client = useApolloClient();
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
          const type = (await resolveType(picked)) || 'application/octet-stream';
          const body = retype(picked, type);
          const preview = await generateFilePreview(body, type);
          const stored = await uploadFileToGcs(client, body, preview.thumbnail, location, (percent) => setUploading({ name, percent: Math.round(percent) }));
          if (!stored) throw new Error('not stored');
          const { data } = await client.mutate<{ setFile: FileRecord | null }>({
            mutation: SET_FILE,
            variables: {
              name,
              code,
              type,
              size: picked.size,
              location,
              category: preview.category,
              duration: preview.duration ?? null,
              base64: stored.thumbnailPath ?? null,
              project: spaceId,
              task: chat.kind === 'task' ? chat.id : null,
            },
            update: (cache, result) => updateFileCache(cache, result.data?.setFile),
          });
          const file = data?.setFile;
          if (!file) throw new Error('not recorded');
          await sendMessage(SHARED_FILE_BODY, chat, { id: generateCuid(), file: file.id, parentId: parentId ?? null });
        } catch (error) {
          console.error('attachment failed', name, error);
          failed += 1;
        }
      }
      setUploading(null);
      return failed;
    },
    [chat, client, sendMessage, spaceId],
  );

  return { onUploadImage, uploading };
}
