import type { Message } from 'src/js/types';

/** The chat a message list belongs to, under the message operations' variable names. */
export type ChatKind = 'project' | 'task' | 'privat' | 'meetingroom';
export interface ChatRef {
  kind: ChatKind;
  id: string;
}

export const PAGE_SIZE = 20;
/** An optimistic copy and a confirmed one further apart than this are two messages. */
export const TWIN_WINDOW_MS = 15000;
const ACTIVITY = new Set(['Activity', 'videoactivity']);

export const chatVariables = (chat: ChatRef): Record<string, string> => ({ [chat.kind]: chat.id });

const time = (m: Message): number => {
  const t = Date.parse(m.createdAt ?? '');
  return Number.isNaN(t) ? 0 : t;
};
const authorId = (m: Message): string | undefined => m.author?.id ?? undefined;
export const isReply = (m: Message): boolean => Boolean(m.parent?.id || m.parentId);
export const isActivity = (m: Message): boolean => ACTIVITY.has(String(m.type ?? ''));

/**
 * Every shown message of a chat, newest first: deleted and authorless messages are left out, and
 * the system's activity lines (reaction and mention notices among them) unless they are asked
 * for. Lines are told apart by their kind only: a person's message is shown whatever it says.
 */
export function visibleMessages(messages: readonly Message[], activity: boolean): Message[] {
  return messages
    .filter((m) => {
      if (!activity && isActivity(m)) return false;
      return !m.deleted && Boolean(authorId(m));
    })
    .sort((a, b) => time(b) - time(a));
}

/**
 * The main list, oldest first: no replies (they live in their thread), and an optimistic
 * `temp-` copy is dropped once the confirmed copy of the same author and body is there.
 */
export function mainList(newestFirst: readonly Message[]): Message[] {
  const confirmed = newestFirst.filter((m) => !m.id.startsWith('temp-'));
  const out = newestFirst.filter((m) => {
    if (isReply(m)) return false;
    if (!m.id.startsWith('temp-')) return true;
    return !confirmed.some((c) => authorId(c) === authorId(m) && c.body === m.body && Math.abs(time(c) - time(m)) < TWIN_WINDOW_MS);
  });
  return out.reverse();
}

/** A thread's replies, oldest first. */
export function threadOf(newestFirst: readonly Message[], parentId: string): Message[] {
  return newestFirst.filter((m) => (m.parent?.id ?? m.parentId) === parentId).reverse();
}

const pad = (n: number) => String(n).padStart(2, '0');
/** Day/month/year with two-digit day and month, in local time. */
export const dateLine = (d: Date): string => `${pad(d.getDate())}/${pad(d.getMonth() + 1)}/${d.getFullYear()}`;
/** 24-hour HH:MM in local time. */
export const clockTime = (d: Date): string => `${pad(d.getHours())}:${pad(d.getMinutes())}`;

export interface MessageRow {
  message: Message;
  /** The date line shown before this row, if any. */
  date: string | null;
  /** The row starts a group: avatar, name and time are shown. */
  groupStart: boolean;
}

/** Date lines and author groups over a list that is oldest first. */
export function messageRows(oldestFirst: readonly Message[]): MessageRow[] {
  let previous: Message | undefined;
  return oldestFirst.map((message) => {
    const day = dateLine(new Date(time(message)));
    const newDay = !previous || dateLine(new Date(time(previous))) !== day;
    const groupStart = newDay || !previous || authorId(previous) !== authorId(message) || isActivity(previous);
    previous = message;
    return { message, date: newDay ? day : null, groupStart };
  });
}

/** A plain text as a message document: one paragraph per line. */
export function textDocument(text: string): string {
  const blocks = text.split('\n').map((line, index) => ({
    id: `p${index}`,
    type: 'paragraph',
    props: { textColor: 'default', backgroundColor: 'default', textAlignment: 'left' },
    content: line ? [{ type: 'text', text: line, styles: {} }] : [],
    children: [],
  }));
  return JSON.stringify(blocks);
}

/** The plain text a composer shows for a stored body: a document's lines, or the body itself. */
export function bodyLines(body: string | null | undefined): string[] {
  if (typeof body !== 'string') return [];
  const trimmed = body.trim();
  if (trimmed.startsWith('[')) {
    try {
      const blocks: unknown = JSON.parse(trimmed);
      if (Array.isArray(blocks) && blocks.length > 0 && blocks[0] && typeof blocks[0] === 'object' && 'type' in blocks[0]) {
        return blocks.map((block) => blockText(block));
      }
    } catch {
      // not a document: plain text
    }
  }
  return body.split('\n');
}

function blockText(block: unknown): string {
  const content = (block as { content?: unknown } | null)?.content;
  if (!Array.isArray(content)) return '';
  return content
    .map((node: { type?: string; text?: string; href?: string; content?: unknown; props?: { label?: string; type?: string } }) => {
      if (!node || typeof node !== 'object') return '';
      if (node.type === 'text') return node.text ?? '';
      if (node.type === 'mention') return `${node.props?.type === 'user' ? '@' : '#'}${node.props?.label ?? ''}`;
      if (node.type === 'link') return blockText(node) || node.href || '';
      return '';
    })
    .join('');
}
