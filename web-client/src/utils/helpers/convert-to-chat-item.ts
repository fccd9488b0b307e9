import { colorsIcon, type ChatItemType, type ChatKind } from 'src/js/types';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type ChatRecord = Record<string, any>;

const KINDS: Readonly<Record<string, ChatKind>> = {
  Privat: 'private',
  Project: 'space',
  Task: 'task',
  Meetingroom: 'meetingroom',
};

function nameOf(record: ChatRecord, type: ChatKind): string {
  if (record.name) return String(record.name);
  if (type === 'meetingroom') {
    const firstname = record.author?.firstname;
    return firstname ? `Meeting with ${firstname}` : 'Meeting with';
  }
  if (type === 'ai') return 'AI Chat';
  return '';
}

/** A chat-bearing record (conversation, space, task, meeting room, assistant conversation) as a chat row. */
export function convertToChatItem(record: ChatRecord | null | undefined): ChatItemType | null {
  if (!record) return null;
  const type = KINDS[record.__typename] ?? 'ai';
  return {
    id: record.id,
    name: nameOf(record, type),
    logo: record.logo,
    color: type === 'task' ? colorsIcon(record.stateProject?.icon) : record.color,
    type,
    created: record.createdAt,
    update: record.updatedAt,
    unread: record.unread,
    project: record.project,
    lastMessage: record.lastMessage,
    isOptimistic: !record.__typename,
  };
}
