import { ArrowLeft } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Message } from 'src/js/types';
import { useChatLastViewed } from 'src/hooks/chats/use-chat-last-viewed';
import type { ChosenMention } from 'src/hooks/messages/composer-document';
import { bodySegments } from 'src/hooks/messages/message-segments';
import { bodyLines, threadOf, type ChatRef } from 'src/hooks/messages/message-view';
import { useChatUpload } from 'src/hooks/messages/use-chat-upload';
import { useChatSend } from 'src/hooks/messages/use-chat-send';
import { useMessageDelete } from 'src/hooks/messages/use-message-delete';
import { useMessagesData } from 'src/hooks/messages/use-messages-data';
import { useReactions } from 'src/hooks/messages/use-reactions';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { useUsers } from 'src/hooks/users/use-users';
import { dispatchToast, PlainButton } from 'src/tessel';
import { MessageComposer, type MentionPerson } from './MessageComposer';
import { fullName } from './MessageItem';
import { MessageList } from './MessageList';
import './chats.css';

interface Props {
  chat: ChatRef;
  /** `inline` (a task's chat beside its dialog) uses the short placeholder and opens threads in place. */
  presentation?: 'standard' | 'inline';
  /** The chat's space (a task chat's task's space): whose members can be mentioned, where files go. */
  spaceId?: string | null;
}

/** The mentions written in a stored message, so an edit keeps them. */
function mentionsOf(message: Message): ChosenMention[] {
  return bodySegments(message.body, message.entities).flatMap((line) =>
    line.flatMap((s) => (s.kind === 'mention' ? [{ type: s.type, id: s.id, label: s.label }] : [])),
  );
}

/**
 * One chat: its history, a composer, and a thread opened in place of the list. Give it a `key`
 * per chat, so scroll, edit and thread state start fresh for every chat.
 */
export function ChatPanel({ chat, presentation = 'standard', spaceId }: Props) {
  const { t } = useTranslation();
  const { user } = useCurrentUser('cache-only');
  const { resolveUser, users } = useUsers();
  const { spaces } = useSpaceData();
  const space = chat.kind === 'project' ? chat.id : spaceId;
  const { onUploadImage, uploading } = useChatUpload(chat, space);
  const data = useMessagesData(chat);
  const { editing, setEditing, send } = useChatSend(chat);
  const { deleteMessage } = useMessageDelete();
  const { toggleReaction } = useReactions();
  const lastViewed = useChatLastViewed();
  const [threadId, setThreadId] = useState<string | null>(null);

  // Opening marks the chat read, and so does leaving it, for what arrived meanwhile.
  useEffect(() => {
    lastViewed(chat);
    return () => lastViewed(chat);
  }, [chat.kind, chat.id]); // eslint-disable-line react-hooks/exhaustive-deps

  // Members of the chat's space when it is known, else everyone of the team; never the assistant.
  const people = useMemo<MentionPerson[]>(() => {
    const members = spaces.find((x) => x.id === space)?.users;
    const source = members?.length ? members.map((m) => resolveUser(m) ?? m) : users;
    return source.filter((u) => u && u.id !== 'assistant' && u.id !== user?.id).map((u) => ({ id: u.id, label: fullName(u), profileImg: u.profileImg }));
  }, [spaces, space, users, resolveUser, user?.id]);

  const attach = useCallback(
    async (files: File[], parentId?: string) => {
      const failedCount = await onUploadImage(files, parentId);
      if (failedCount > 0) {
        dispatchToast({ variant: 'error', title: t('chats.uploadFailed', { defaultValue: 'Upload failed' }), description: t('chats.sendFailedText', { defaultValue: 'Please try again.' }) });
      }
    },
    [onUploadImage, t],
  );
  const canAttach = chat.kind !== 'privat' && Boolean(space);

  const parent = useMemo(() => (threadId ? data.allMessages.find((m) => m.id === threadId) ?? null : null), [data.allMessages, threadId]);
  const replies = useMemo(() => (threadId ? threadOf(data.allMessages, threadId) : []), [data.allMessages, threadId]);
  const placeholder =
    presentation === 'inline' || chat.kind === 'task'
      ? t('chats.placeholderShort', { defaultValue: 'Write a message...' })
      : t('chats.placeholder', { defaultValue: 'Write a message... @ for people, # for tasks, docs & files' });

  const listProps = {
    meId: user?.id,
    editingId: editing?.id ?? null,
    resolveUser,
    onReact: toggleReaction,
    onEdit: (m: Message) => setEditing(m),
    onDelete: deleteMessage,
    onOpenThread: (m: Message) => setThreadId(m.id),
  };

  if (parent) {
    return (
      <section className="qv-chat-panel" data-testid="thread-view" data-chat-kind={chat.kind} data-chat-id={chat.id}>
        <header className="qv-chat-panel__thread-head">
          <PlainButton type="button" className="qv-composer__close" onClick={() => setThreadId(null)} aria-label={t('chats.back', { defaultValue: 'Back' })} data-testid="thread-back">
            <ArrowLeft size={16} />
          </PlainButton>
          <span>
            {replies.length} {replies.length === 1 ? t('chats.reply', { defaultValue: 'reply' }) : t('chats.replies', { defaultValue: 'replies' })}
          </span>
        </header>
        <MessageList
          messages={[parent, ...replies]}
          allMessages={data.allMessages}
          loading={false}
          hasMore={false}
          isFetchingMore={false}
          onLoadOlder={() => undefined}
          inThread
          {...listProps}
        />
        <MessageComposer
          placeholder={t('chats.placeholderShort', { defaultValue: 'Write a message...' })}
          onSend={(payload) => send(payload, editing ? undefined : parent.id)}
          editingText={editing ? bodyLines(editing.body).join('\n') : null}
          editingMentions={editing ? mentionsOf(editing) : undefined}
          people={people}
          onAttach={canAttach ? (files) => void attach(files, parent.id) : undefined}
          uploading={uploading}
          onCancelEdit={() => setEditing(null)}
          testId="thread-composer"
        />
      </section>
    );
  }

  return (
    <section className="qv-chat-panel" data-testid="chat-panel" data-chat-kind={chat.kind} data-chat-id={chat.id}>
      <MessageList
        messages={data.normalizedMessages}
        allMessages={data.allMessages}
        loading={data.loading}
        hasMore={data.hasMore}
        isFetchingMore={data.isFetchingMore}
        onLoadOlder={() => void data.fetchMoreMessages()}
        {...listProps}
      />
      <MessageComposer
        placeholder={placeholder}
        onSend={(payload) => send(payload)}
        editingText={editing ? bodyLines(editing.body).join('\n') : null}
        editingMentions={editing ? mentionsOf(editing) : undefined}
        people={people}
        onAttach={canAttach ? (files) => void attach(files) : undefined}
        uploading={uploading}
        onCancelEdit={() => setEditing(null)}
        replyingTo={null}
      />
    </section>
  );
}
