import { CheckSquare } from 'lucide-react';
import { memo } from 'react';
import type { ChatItemType } from 'src/js/types';
import { unreadBadge } from 'src/hooks/chats/chat-list';
import { Avatar, PlainButton } from 'src/tessel';

interface Props {
  chats: readonly ChatItemType[];
  activeId?: string;
  onOpen: (id: string) => void;
}

const ChatRow = memo(function ChatRow({ chat, active, onOpen }: { chat: ChatItemType; active: boolean; onOpen: (id: string) => void }) {
  const badge = active ? '' : unreadBadge(chat.unread);
  const name = chat.name || (chat.type === 'task' ? 'T' : 'P');
  return (
    <li>
      <PlainButton
        type="button"
        className={`qv-chat-row${active ? ' qv-chat-row--active' : ''}${badge ? ' qv-chat-row--unread' : ''}`}
        onClick={() => onOpen(chat.id)}
        aria-current={active ? 'true' : undefined}
        data-testid="chat-row"
        data-chat-id={chat.id}
      >
        {chat.type === 'task' ? (
          <span className="qv-chat-row__task" style={{ color: chat.color ?? undefined }}>
            <CheckSquare size={18} />
          </span>
        ) : (
          <Avatar src={chat.logo} name={name} color={chat.color ?? undefined} size={24} />
        )}
        <span className="qv-chat-row__name">{chat.name}</span>
        {badge ? (
          <span className="qv-chat-row__badge" data-testid="chat-unread">
            {badge}
          </span>
        ) : null}
      </PlainButton>
    </li>
  );
});

/** The chats, newest first, each with its unread count (never on the open one). */
export function ChatList({ chats, activeId, onOpen }: Props) {
  return (
    <ul className="qv-chat-list" data-testid="chat-list">
      {chats.map((chat) => (
        <ChatRow key={`${chat.type}:${chat.id}`} chat={chat} active={chat.id === activeId} onOpen={onOpen} />
      ))}
    </ul>
  );
}
