import { Send, X } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

interface Props {
  placeholder: string;
  /** Resolves once the message is on its way; the text is kept when it throws. */
  onSend: (text: string) => Promise<unknown> | void;
  /** The text of the own message being edited, if any. */
  editingText?: string | null;
  onCancelEdit?: () => void;
  /** Shown above the field while answering someone. */
  replyingTo?: string | null;
  onCancelReply?: () => void;
  testId?: string;
}

/**
 * A plain-text composer: Enter sends, Shift+Enter breaks the line, Escape cancels an edit.
 * Nothing is sent while the text is blank.
 */
export function MessageComposer({ placeholder, onSend, editingText, onCancelEdit, replyingTo, onCancelReply, testId = 'chat-composer' }: Props) {
  const { t } = useTranslation();
  const [text, setText] = useState(editingText ?? '');
  const field = useRef<HTMLTextAreaElement>(null);
  const editing = editingText !== undefined && editingText !== null;

  // A new draft to edit (or the end of one) replaces the text once, when it changes.
  const [loaded, setLoaded] = useState(editingText);
  if (loaded !== editingText) {
    setLoaded(editingText);
    setText(editingText ?? '');
  }
  useEffect(() => {
    if (editing) field.current?.focus();
  }, [editing, editingText]);

  const send = () => {
    const value = text.replace(/\s+$/u, '');
    if (!value.trim()) return;
    setText('');
    const sent = onSend(value);
    if (sent && typeof (sent as Promise<unknown>).catch === 'function') {
      (sent as Promise<unknown>).catch(() => setText((current) => current || value));
    }
    field.current?.focus();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      send();
    } else if (e.key === 'Escape' && editing) {
      e.preventDefault();
      setText('');
      onCancelEdit?.();
    }
  };

  return (
    <div className="qv-composer" data-testid={testId}>
      {editing ? (
        <div className="qv-composer__strip">
          <span>{t('chats.editing', { defaultValue: 'Editing message' })}</span>
          <span className="qv-composer__hint">{t('chats.escToCancel', { defaultValue: 'esc to cancel' })}</span>
          <button type="button" className="qv-composer__close" onClick={() => { setText(''); onCancelEdit?.(); }} aria-label={t('chats.cancel', { defaultValue: 'Cancel' })}>
            <X size={14} />
          </button>
        </div>
      ) : replyingTo ? (
        <div className="qv-composer__strip">
          <span>
            {t('chats.replyingTo', { defaultValue: 'Replying to' })} {replyingTo}
          </span>
          {onCancelReply ? (
            <button type="button" className="qv-composer__close" onClick={onCancelReply} aria-label={t('chats.cancel', { defaultValue: 'Cancel' })}>
              <X size={14} />
            </button>
          ) : null}
        </div>
      ) : null}
      <div className="qv-composer__row">
        <textarea
          ref={field}
          className="qv-composer__field"
          rows={2}
          value={text}
          placeholder={placeholder}
          aria-label={placeholder}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKeyDown}
          data-testid="chat-input"
        />
        <button type="button" className="qv-composer__send" onClick={send} disabled={!text.trim()} aria-label={t('chats.send', { defaultValue: 'Send' })} data-testid="chat-send">
          <Send size={16} />
        </button>
      </div>
    </div>
  );
}
