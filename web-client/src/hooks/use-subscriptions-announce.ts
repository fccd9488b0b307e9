import { createElement } from 'react';
import { GET_PROJECTS, GET_USERS } from 'src/js/queries';
import type { User } from 'src/js/types';
import { overlayAssistant, resolveUserRef } from 'src/js/utils/assistant-user';
import { Avatar } from 'src/tessel/components/Avatar';
import { dispatchToast } from 'src/tessel/providers/toast-events';
import { idOf, type AnyCache, type Rec } from 'src/utils/cache-utils/cache-access';
import { messagePlainText } from 'src/utils/helpers/message-plain-text';
import { notifyWhenAway } from 'src/utils/helpers/system-notification';
import { config } from 'src/utils/startup/config';

/** How long a message toast stays. */
export const MESSAGE_TOAST_MS = 50000;
export const ASSISTANT_NAME = 'Quorvane Zidud';

function cachedList<T>(cache: AnyCache, query: Parameters<AnyCache['readQuery']>[0]['query'], field: string): T[] {
  try {
    const data = cache.readQuery<Record<string, T[] | null>>({ query });
    return data?.[field] ?? [];
  } catch {
    return [];
  }
}

function resolveAuthor(cache: AnyCache, author: Rec): Rec {
  const users = cachedList<User>(cache, GET_USERS, 'getUsers');
  const map = new Map(users.map((u) => [u.id, overlayAssistant(u)]));
  return (resolveUserRef(author as User, map) as Rec | undefined) ?? author;
}

function authorName(message: Rec, author: Rec): string {
  const name = [author.firstname, author.lastname].filter(Boolean).join(' ');
  return message.type === 'ai' || !name ? ASSISTANT_NAME : name;
}

/** The first present of the message's conversation, task, space and meeting room ids. */
export function chatIdOf(message: Rec): string | undefined {
  return idOf(message.privat) ?? idOf(message.task) ?? idOf(message.project) ?? idOf(message.meetingroom);
}

function toastIcon(cache: AnyCache, message: Rec, author: Rec, name: string) {
  const spaceId = idOf(message.project);
  const space = spaceId ? cachedList<Rec>(cache, GET_PROJECTS, 'getProjects').find((s) => s.id === spaceId) : undefined;
  const owner: Rec | undefined = message.task && typeof message.task === 'object' ? message.task : space;
  if (owner) {
    const label = String(owner.name ?? '').trim();
    return createElement(Avatar, { src: owner.logo || null, name: label.slice(0, 1) || '?', color: owner.color ?? undefined, size: 32 });
  }
  const picture = name === ASSISTANT_NAME ? config.assistant.picture : author.profileImg;
  return createElement(Avatar, { src: picture || null, name, size: 32 });
}

/**
 * The toast of a new message of another author, with an action that opens its chat; in the
 * desktop host also a desktop notification while its window is out of sight.
 */
export function announceMessage(cache: AnyCache, message: Rec, openChat: (chatId: string) => void): void {
  const author = resolveAuthor(cache, message.author as Rec);
  const name = authorName(message, author);
  const chatId = chatIdOf(message);
  const text = messagePlainText(message.body);
  dispatchToast({
    variant: 'info',
    title: `${name}: `,
    description: text,
    icon: toastIcon(cache, message, author, name),
    duration: MESSAGE_TOAST_MS,
    action: chatId ? { text: 'Open', onClick: () => openChat(chatId) } : undefined,
  });
  notifyWhenAway({ title: name, body: text });
}
