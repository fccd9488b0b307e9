import { useLayoutEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { Message } from 'src/js/types';
import { messageRows, threadOf } from 'src/hooks/messages/message-view';
import { MessageItem, type MessageActions, type ResolveUser } from './MessageItem';
import { PlainButton } from 'src/tessel';

interface Props extends MessageActions {
  messages: readonly Message[];
  /** Every loaded message newest first, replies included, to count each thread. */
  allMessages: readonly Message[];
  loading: boolean;
  hasMore: boolean;
  isFetchingMore: boolean;
  onLoadOlder: () => void;
  meId: string | undefined;
  editingId: string | null;
  resolveUser: ResolveUser;
  /** Threads have no reply hints and no reply action. */
  inThread?: boolean;
}

const NEAR_BOTTOM = 80;

/** Rows with their date lines, kept pinned to the newest while the reader is at the bottom. */
export function MessageList({ messages, allMessages, loading, hasMore, isFetchingMore, onLoadOlder, meId, editingId, resolveUser, inThread, ...actions }: Props) {
  const { t } = useTranslation();
  const pane = useRef<HTMLDivElement>(null);
  const stick = useRef(true);
  const rows = useMemo(() => messageRows(messages), [messages]);
  const newest = messages.length ? messages[messages.length - 1].id : '';

  useLayoutEffect(() => {
    const el = pane.current;
    if (el && stick.current) el.scrollTop = el.scrollHeight;
  }, [newest, rows.length]);

  if (loading) return <div className="qv-messages qv-messages--loading" data-testid="messages-loading" />;
  return (
    <div
      className="qv-messages"
      ref={pane}
      onScroll={(e) => {
        const el = e.currentTarget;
        stick.current = el.scrollHeight - el.scrollTop - el.clientHeight < NEAR_BOTTOM;
      }}
      data-testid="message-list"
    >
      {hasMore ? (
        <PlainButton type="button" className="qv-link-button qv-messages__older" onClick={onLoadOlder} disabled={isFetchingMore} data-testid="messages-older">
          {isFetchingMore ? t('chats.loading', { defaultValue: 'Loading...' }) : t('chats.older', { defaultValue: 'Show older messages' })}
        </PlainButton>
      ) : null}
      {rows.length === 0 && !inThread ? (
        <p className="qv-messages__empty">{t('chats.empty', { defaultValue: "Looks like you don't have any {{name}} yet", name: t('chats.messages', { defaultValue: 'Messages' }) })}</p>
      ) : null}
      {rows.map((row) => (
        <div key={row.message.id}>
          {row.date ? <div className="qv-messages__date">{row.date}</div> : null}
          <MessageItem
            message={row.message}
            groupStart={row.groupStart}
            meId={meId}
            resolveUser={resolveUser}
            editing={editingId === row.message.id}
            replies={inThread ? undefined : threadOf(allMessages, row.message.id)}
            {...actions}
            onOpenThread={inThread ? undefined : actions.onOpenThread}
          />
        </div>
      ))}
    </div>
  );
}
