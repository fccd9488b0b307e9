import { AtSign, Mic, Paperclip, Send, X } from 'lucide-react';
import { useEffect, useId, useMemo, useRef, useState, type ChangeEvent, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  activeMentionQuery,
  composePayload,
  insertMention,
  matchPeople,
  mentionsInText,
  type ChosenMention,
  type MentionQuery,
  type SendPayload,
} from 'src/hooks/messages/composer-document';
import { SpeechRecordingOverlay } from 'src/components/basics/speech/SpeechRecordingOverlay';
import { appendDictatedText } from 'src/hooks/speech/composer-dictation';
import { useSpeechToText } from 'src/hooks/speech/use-speech-to-text';
import { Avatar, PlainButton } from 'src/tessel';

export interface MentionPerson {
  id: string;
  label: string;
  profileImg?: string | null;
}

interface Props {
  placeholder: string;
  /** Resolves once the message is on its way; the text is given back when it throws. */
  onSend: (payload: SendPayload) => Promise<unknown> | void;
  /** The text of the own message being edited, and the mentions written in it. */
  editingText?: string | null;
  editingMentions?: readonly ChosenMention[];
  onCancelEdit?: () => void;
  /** Shown above the field while answering someone. */
  replyingTo?: string | null;
  onCancelReply?: () => void;
  /** Who can be mentioned with "@". */
  people?: readonly MentionPerson[];
  /** Posts picked or pasted files as attachments; without it there is no paperclip. */
  onAttach?: (files: File[]) => void;
  /** The attachment being posted, while one is. */
  uploading?: { name: string; percent: number } | null;
  testId?: string;
}

/**
 * The chat composer: Enter sends, Shift+Enter breaks the line, Escape cancels an edit (or
 * closes the people list). "@" lists people to mention; chosen mentions are sent as mention
 * nodes with their entities. Files are attached with the paperclip or by pasting pictures.
 */
export function MessageComposer({
  placeholder,
  onSend,
  editingText,
  editingMentions,
  onCancelEdit,
  replyingTo,
  onCancelReply,
  people = [],
  onAttach,
  uploading,
  testId = 'chat-composer',
}: Props) {
  const { t } = useTranslation();
  const [text, setText] = useState(editingText ?? '');
  const [mentions, setMentions] = useState<ChosenMention[]>(() => [...(editingMentions ?? [])]);
  const [query, setQuery] = useState<MentionQuery | null>(null);
  const [highlight, setHighlight] = useState(0);
  const field = useRef<HTMLTextAreaElement>(null);
  const picker = useRef<HTMLInputElement>(null);
  const listId = useId();
  const editing = editingText !== undefined && editingText !== null;
  const dictation = useSpeechToText({
    onSegmentComplete: (spoken) => setText((draft) => appendDictatedText(draft, spoken)),
    onTranscriptComplete: () => field.current?.focus(),
  });
  const dictating = dictation.state.isRecording || dictation.state.isProcessing || dictation.state.isPendingAccept;

  // A new draft to edit (or the end of one) replaces the text once, when it changes.
  const [loaded, setLoaded] = useState(editingText);
  if (loaded !== editingText) {
    setLoaded(editingText);
    setText(editingText ?? '');
    setMentions([...(editingMentions ?? [])]);
    setQuery(null);
  }
  useEffect(() => {
    if (editing) field.current?.focus();
  }, [editing, editingText]);

  const matches = useMemo(() => (query ? matchPeople(people, query.query) : []), [people, query]);
  const menuOpen = Boolean(query) && matches.length > 0;
  const payload = useMemo(() => composePayload(text, mentionsInText(text, mentions)), [text, mentions]);

  const follow = (value: string, caret: number) => {
    setQuery(activeMentionQuery(value, caret));
    setHighlight(0);
  };

  const setCaret = (caret: number) => {
    requestAnimationFrame(() => {
      field.current?.focus();
      field.current?.setSelectionRange(caret, caret);
    });
  };

  const choose = (person: MentionPerson) => {
    if (!query) return;
    const caret = field.current?.selectionStart ?? text.length;
    const mention: ChosenMention = { type: 'user', id: person.id, label: person.label };
    const next = insertMention(text, query, Math.max(caret, query.start + 1 + query.query.length), mention);
    setText(next.value);
    setMentions((current) => [...current, mention]);
    setQuery(null);
    setCaret(next.caret);
  };

  const send = () => {
    if (!payload) return;
    const before = { text, mentions };
    setText('');
    setMentions([]);
    setQuery(null);
    const sent = onSend(payload);
    if (sent && typeof (sent as Promise<unknown>).catch === 'function') {
      (sent as Promise<unknown>).catch(() => {
        setText((current) => current || before.text);
        setMentions((current) => (current.length ? current : before.mentions));
      });
    }
    field.current?.focus();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.nativeEvent.isComposing) return;
    if (menuOpen) {
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        const step = e.key === 'ArrowDown' ? 1 : -1;
        setHighlight((h) => (h + step + matches.length) % matches.length);
        return;
      }
      if (e.key === 'Enter' || e.key === 'Tab') {
        e.preventDefault();
        choose(matches[Math.min(highlight, matches.length - 1)]);
        return;
      }
      if (e.key === 'Escape') {
        e.preventDefault();
        setQuery(null);
        return;
      }
    }
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      send();
    } else if (e.key === 'Escape' && editing) {
      e.preventDefault();
      setText('');
      setMentions([]);
      onCancelEdit?.();
    }
  };

  const onChange = (e: ChangeEvent<HTMLTextAreaElement>) => {
    setText(e.target.value);
    follow(e.target.value, e.target.selectionStart ?? e.target.value.length);
  };

  const startMention = () => {
    const el = field.current;
    const caret = el?.selectionStart ?? text.length;
    const needsBlank = caret > 0 && !/\s/u.test(text.charAt(caret - 1));
    const insert = `${needsBlank ? ' ' : ''}@`;
    const value = text.slice(0, caret) + insert + text.slice(caret);
    setText(value);
    setQuery({ start: caret + insert.length - 1, query: '' });
    setHighlight(0);
    setCaret(caret + insert.length);
  };

  const picked = (e: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(e.target.files ?? []);
    e.target.value = '';
    if (files.length) onAttach?.(files);
  };

  const onPaste = (e: React.ClipboardEvent<HTMLTextAreaElement>) => {
    if (!onAttach) return;
    const image = Array.from(e.clipboardData?.files ?? []).find((f) => f.type.startsWith('image/'));
    if (!image) return;
    e.preventDefault();
    onAttach([image]);
  };

  const active = menuOpen ? `${listId}-${Math.min(highlight, matches.length - 1)}` : undefined;

  return (
    <div className={`qv-composer${dictating ? ' qv-composer--dictating' : ''}`} data-testid={testId}>
      {editing ? (
        <div className="qv-composer__strip">
          <span>{t('chats.editing', { defaultValue: 'Editing message' })}</span>
          <span className="qv-composer__hint">{t('chats.escToCancel', { defaultValue: 'esc to cancel' })}</span>
          <PlainButton
            type="button"
            className="qv-composer__close"
            onClick={() => {
              setText('');
              setMentions([]);
              onCancelEdit?.();
            }}
            aria-label={t('chats.cancel', { defaultValue: 'Cancel' })}
          >
            <X size={14} />
          </PlainButton>
        </div>
      ) : replyingTo ? (
        <div className="qv-composer__strip">
          <span>
            {t('chats.replyingTo', { defaultValue: 'Replying to' })} {replyingTo}
          </span>
          {onCancelReply ? (
            <PlainButton type="button" className="qv-composer__close" onClick={onCancelReply} aria-label={t('chats.cancel', { defaultValue: 'Cancel' })}>
              <X size={14} />
            </PlainButton>
          ) : null}
        </div>
      ) : null}
      {uploading ? (
        <div className="qv-composer__strip" data-testid="chat-uploading" role="status">
          <span>
            {t('chats.uploading', { defaultValue: 'Uploading' })} {uploading.name} · {uploading.percent}%
          </span>
        </div>
      ) : null}
      <div className="qv-composer__row">
        {menuOpen ? (
          <ul className="qv-composer__mentions" role="listbox" id={listId} aria-label={t('chats.people', { defaultValue: 'People' })} data-testid="mention-menu">
            {matches.map((person, index) => (
              <li
                key={person.id}
                id={`${listId}-${index}`}
                role="option"
                aria-selected={index === highlight}
                className={`qv-composer__mention${index === highlight ? ' qv-composer__mention--active' : ''}`}
                onMouseDown={(e) => {
                  // Keeps the caret in the field while choosing.
                  e.preventDefault();
                  choose(person);
                }}
                onMouseEnter={() => setHighlight(index)}
                data-testid="mention-option"
              >
                <Avatar src={person.profileImg} name={person.label} size={20} />
                <span>{person.label}</span>
              </li>
            ))}
          </ul>
        ) : null}
        <textarea
          ref={field}
          className="qv-composer__field"
          rows={2}
          value={text}
          placeholder={placeholder}
          aria-label={placeholder}
          aria-autocomplete="list"
          aria-expanded={menuOpen}
          aria-controls={menuOpen ? listId : undefined}
          aria-activedescendant={active}
          onChange={onChange}
          onKeyDown={onKeyDown}
          onSelect={(e) => follow(e.currentTarget.value, e.currentTarget.selectionStart ?? 0)}
          onBlur={() => setQuery(null)}
          onPaste={onPaste}
          data-testid="chat-input"
        />
        <SpeechRecordingOverlay
          showSegments
          state={dictation.state}
          onStop={() => void dictation.stopRecording()}
          onCancel={dictation.cancelRecording}
          onAccept={dictation.acceptTranscript}
          onDiscard={dictation.discardTranscript}
          onLanguageChange={dictation.setLanguage}
        />
      </div>
      <div className="qv-composer__tools">
        {onAttach ? (
          <>
            <PlainButton type="button" className="qv-composer__tool" onClick={() => picker.current?.click()} title={t('chats.attach', { defaultValue: 'Attach files' })} aria-label={t('chats.attach', { defaultValue: 'Attach files' })} data-testid="chat-attach">
              <Paperclip size={16} />
            </PlainButton>
            <input ref={picker} type="file" multiple hidden onChange={picked} data-testid="chat-file-input" />
          </>
        ) : null}
        <PlainButton type="button" className="qv-composer__tool" onClick={startMention} title={t('chats.mention', { defaultValue: 'Mention (@)' })} aria-label={t('chats.mention', { defaultValue: 'Mention (@)' })} data-testid="chat-mention">
          <AtSign size={16} />
        </PlainButton>
        <PlainButton
          type="button"
          className="qv-composer__tool"
          onClick={() => void dictation.startRecording()}
          disabled={dictating}
          title={t('speech.voiceInput', 'Voice input')}
          aria-label={t('speech.voiceInput', 'Voice input')}
          data-testid="chat-voice"
        >
          <Mic size={16} />
        </PlainButton>
        <PlainButton
          type="button"
          className={`qv-composer__send${payload ? ' qv-composer__send--ready' : ''}`}
          onClick={send}
          disabled={!payload}
          title={t('chats.send', { defaultValue: 'Send message' })}
          aria-label={t('chats.send', { defaultValue: 'Send message' })}
          data-testid="chat-send"
        >
          <Send size={16} />
        </PlainButton>
      </div>
    </div>
  );
}
