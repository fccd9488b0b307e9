import { colorsIcon, type ChatItemType, type Privat, type Project, type Task } from 'src/js/types';
import type { ChatRef } from 'src/hooks/messages/message-view';

const timeOf = (iso: string | null | undefined): number => {
  const t = Date.parse(iso ?? '');
  return Number.isNaN(t) ? -Infinity : t;
};

/** Newest `lastMessage` first; a stable sort, so equal times keep their source order and chats without one go last. */
export function sortByLastMessage<T extends { lastMessage?: string | null }>(items: readonly T[]): T[] {
  return items
    .map((item, index) => ({ item, index }))
    .sort((a, b) => timeOf(b.item.lastMessage) - timeOf(a.item.lastMessage) || a.index - b.index)
    .map(({ item }) => item);
}

/**
 * The people chats as list entries: conversations, then working spaces (not the personal one),
 * then tasks that have had a message since they were created; newest first.
 */
export function buildChatList(privats: readonly Privat[], spaces: readonly Project[], tasks: readonly Task[]): ChatItemType[] {
  const byId = new Map(spaces.map((s) => [s.id, s]));
  const entries: ChatItemType[] = [
    ...privats.map((p): ChatItemType => ({ id: p.id, name: p.name ?? '', logo: p.logo, type: 'private', unread: p.unread ?? 0, lastMessage: p.lastMessage, update: p.updated })),
    ...spaces
      .filter((s) => !s.isPersonal)
      .map((s): ChatItemType => ({ id: s.id, name: s.name ?? '', logo: s.logo, color: s.color, type: 'space', unread: s.unread ?? 0, lastMessage: s.lastMessage, update: s.updated })),
    ...tasks
      .filter((t) => Boolean(t.lastMessage) && t.lastMessage !== t.createdAt)
      .map((t): ChatItemType => {
        const space = t.project?.id ? byId.get(t.project.id) : undefined;
        return {
          id: t.id,
          name: t.name ?? '',
          logo: t.cover,
          color: colorsIcon(t.stateProject?.icon),
          type: 'task',
          unread: t.unread ?? 0,
          lastMessage: t.lastMessage,
          update: t.updated,
          project: space ? { id: space.id, name: space.name, isPersonal: space.isPersonal, logo: space.logo, color: space.color, users: space.users } : t.project,
        };
      }),
  ];
  return sortByLastMessage(entries);
}

/** The message operations' address of a chat entry. */
export function chatRefOf(item: Pick<ChatItemType, 'id' | 'type'>): ChatRef | null {
  switch (item.type) {
    case 'private':
      return { kind: 'privat', id: item.id };
    case 'space':
    case 'project':
      return { kind: 'project', id: item.id };
    case 'task':
      return { kind: 'task', id: item.id };
    case 'meetingroom':
      return { kind: 'meetingroom', id: item.id };
    default:
      return null;
  }
}

/** An unread badge: nothing at 0, "99+" above 99. */
export const unreadBadge = (count: number | null | undefined): string => (!count || count <= 0 ? '' : count > 99 ? '99+' : String(count));
