import { useQuery } from '@apollo/client';
import { useMemo } from 'react';
import { GET_PRIVATS, GET_PROJECTS, GET_TASKS_CHAT } from 'src/js/queries';
import type { ChatItemType, Privat, Project, Task } from 'src/js/types';
import { getCookie } from 'src/utils/helpers/get-cookie';
import { buildChatList } from './chat-list';

/**
 * The people chats of the signed-in person, newest first, read from the cached lists (so live
 * messages and read marks move them at once), and the entry with `chatId` when given.
 */
export function useChatData(chatId?: string | null) {
  const skip = getCookie('user') === null;
  const privats = useQuery<{ getPrivats: Privat[] }>(GET_PRIVATS, { skip });
  const spaces = useQuery<{ getProjects: Project[] }>(GET_PROJECTS, { skip });
  const tasks = useQuery<{ getTasksNew: Task[] }>(GET_TASKS_CHAT, { skip });
  const p = privats.data?.getPrivats;
  const s = spaces.data?.getProjects;
  const t = tasks.data?.getTasksNew;
  const allChats = useMemo<ChatItemType[]>(() => buildChatList(p ?? [], s ?? [], t ?? []), [p, s, t]);
  const chat = useMemo(() => (chatId ? allChats.find((c) => c.id === chatId) : undefined), [allChats, chatId]);
  return { chat, allChats, loading: privats.loading || spaces.loading || tasks.loading };
}
