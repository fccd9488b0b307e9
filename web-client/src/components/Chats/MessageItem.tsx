import { MessageSquare, Pencil, Reply, Trash2 } from 'lucide-react';
import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import type { Message, User } from 'src/js/types';
import { clockTime, isActivity, type ChatRef } from 'src/hooks/messages/message-view';
import type { useUsers } from 'src/hooks/users/use-users';
import { Avatar, PlainButton } from 'src/tessel';
import { MessageBody } from './MessageBody';
import { MessageFile } from './MessageFile';
import { MessageReactions } from './MessageReactions';

export type ResolveUser = ReturnType<typeof useUsers>['resolveUser'];

export const QUICK_REACTIONS = ['👍', '❤️', '😊'] as const;

export interface MessageActions {
  onReact: (message: Message, emoji: string) => void;
  onEdit?: (message: Message) => void;
  onDelete: (message: Message) => void;
  onOpenThread?: (message: Message) => void;
}

interface Props extends MessageActions {
  message: Message;
  groupStart: boolean;
  meId: string | undefined;
  resolveUser: ResolveUser;
  editing: boolean;
  /** Replies to this message (main list only). */
  replies?: readonly Message[];
}

export const fullName = (user: User | null | undefined): string => {
  const name = [user?.firstname, user?.lastname].filter(Boolean).join(' ');
  return name || 'Quorvane Zidud';
};

function replyTime(iso: string | null | undefined, today: string): string {
  const d = new Date(iso ?? '');
  if (Number.isNaN(d.getTime())) return '';
  const day = d.toLocaleDateString('en-GB', { day: 'numeric', month: 'short' });
  return `${d.toDateString() === new Date().toDateString() ? today : day} · ${clockTime(d)}`;
}

const chatOf = (message: Message): ChatRef =>
  message.task?.id
    ? { kind: 'task', id: message.task.id }
    : message.project?.id
      ? { kind: 'project', id: message.project.id }
      : message.privat?.id
        ? { kind: 'privat', id: message.privat.id }
        : { kind: 'meetingroom', id: message.meetingroom?.id ?? '' };

/** One message: author and time at the start of a group, the text, reactions and actions. */
export const MessageItem = memo(function MessageItem({ message, groupStart, meId, resolveUser, editing, replies, onReact, onEdit, onDelete, onOpenThread }: Props) {
  const { t } = useTranslation();
  const author = resolveUser(message.author);
  const created = new Date(message.createdAt ?? '');
  const time = Number.isNaN(created.getTime()) ? '' : clockTime(created);
  const own = Boolean(meId) && message.author?.id === meId;
  const name = fullName(author);

  if (isActivity(message)) {
    return (
      <div className="qv-message qv-message--activity" data-testid="message-row" data-message-id={message.id}>
        <Avatar src={author?.profileImg} name={name} size={16} />
        <span>{author?.firstname ?? ''}</span> <MessageBody body={message.body} /> <span className="qv-message__time">{time}</span>
      </div>
    );
  }

  const replyCount = replies?.length ?? 0;
  return (
    <div className={`qv-message${groupStart ? ' qv-message--start' : ''}${editing ? ' qv-message--editing' : ''}`} data-testid="message-row" data-message-id={message.id}>
      <div className="qv-message__gutter">{groupStart ? <Avatar src={author?.profileImg} name={name} size={28} /> : <span className="qv-message__time qv-message__time--hover">{time}</span>}</div>
      <div className="qv-message__main">
        {groupStart ? (
          <div className="qv-message__head">
            <strong data-testid="message-author">{name}</strong> <span className="qv-message__time">{time}</span>
          </div>
        ) : null}
        {message.type === 'file' || message.type === 'recording' ? (
          <MessageFile file={message.file} chat={chatOf(message)} />
        ) : (
          <MessageBody body={message.body} entities={message.entities} />
        )}
        <MessageReactions message={message} meId={meId} resolveUser={resolveUser} onToggle={onReact} />
        {replyCount > 0 && onOpenThread ? (
          <PlainButton type="button" className="qv-message__thread-hint" onClick={() => onOpenThread(message)} data-testid="thread-hint">
            <MessageSquare size={14} /> {replyCount} {replyCount === 1 ? t('chats.reply', { defaultValue: 'reply' }) : t('chats.replies', { defaultValue: 'replies' })}{' '}
            <span className="qv-message__time">{replyTime(replies?.[replyCount - 1]?.createdAt, t('chats.today', { defaultValue: 'Today' }))}</span>
          </PlainButton>
        ) : null}
      </div>
      <div className="qv-message__toolbar" role="toolbar">
        {QUICK_REACTIONS.map((emoji) => (
          <PlainButton type="button" key={emoji} className="qv-message__tool" onClick={() => onReact(message, emoji)} aria-label={`${t('chats.react', { defaultValue: 'React' })} ${emoji}`} data-testid="quick-reaction">
            {emoji}
          </PlainButton>
        ))}
        {onOpenThread ? (
          <PlainButton type="button" className="qv-message__tool" onClick={() => onOpenThread(message)} title={t('chats.replyAction', { defaultValue: 'Reply' })} data-testid="message-reply">
            <Reply size={14} />
          </PlainButton>
        ) : null}
        {own && onEdit && message.type === 'text' ? (
          <PlainButton type="button" className="qv-message__tool" onClick={() => onEdit(message)} title={t('chats.edit', { defaultValue: 'Edit' })} data-testid="message-edit">
            <Pencil size={14} />
          </PlainButton>
        ) : null}
        {own ? (
          <PlainButton type="button" className="qv-message__tool" onClick={() => onDelete(message)} title={t('chats.delete', { defaultValue: 'Delete' })} data-testid="message-delete">
            <Trash2 size={14} />
          </PlainButton>
        ) : null}
      </div>
    </div>
  );
});
