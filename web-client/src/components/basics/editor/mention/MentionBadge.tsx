import { useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { AtSign, CheckSquare, FileText, Folder, Paperclip, Sparkles } from 'lucide-react';
import { MentionPopup } from './MentionPopup';
import type { MentionType } from './mention-types';
import { useMentionRecord, type MentionRecord } from './resolve-mention';

export interface MentionBadgeProps {
  type: MentionType;
  label: string;
  entityId: string;
  record?: MentionRecord | null;
}

const KIND_ICON: Record<MentionType, ReactNode> = {
  user: <AtSign size={12} aria-hidden />,
  ai: <Sparkles size={12} aria-hidden />,
  task: <CheckSquare size={12} aria-hidden />,
  space: <Folder size={12} aria-hidden />,
  doc: <FileText size={12} aria-hidden />,
  file: <Paperclip size={12} aria-hidden />,
};

const CLOSE_DELAY_MS = 200;

function BadgeFace({ type, label }: { type: MentionType; label: string }) {
  const { t } = useTranslation();
  if (type === 'ai') return <span className="qv-mention-badge qv-mention-badge--person">@brain</span>;
  if (type === 'user') return <span className="qv-mention-badge qv-mention-badge--person">@{label}</span>;
  return (
    <span className={`qv-mention-badge qv-mention-badge--pill qv-mention-badge--${type}`} title={label || t('editor.mention.untitled', 'Untitled')}>
      {KIND_ICON[type]}
      <span className="qv-mention-badge__label">{label}</span>
    </span>
  );
}

/** A mention as a badge; a resolved one opens a card on hover, closing 200 ms after the pointer leaves. */
export function MentionBadge({ type, label, entityId, record: given }: MentionBadgeProps) {
  const record = useMentionRecord(type, entityId, label, given);
  const [open, setOpen] = useState(false);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [anchor, setAnchor] = useState<HTMLSpanElement | null>(null);
  const resolved = type === 'ai' || record !== null;

  if (!resolved) {
    return (
      <span className="qv-mention" data-mention-type={type} data-resolved="false">
        <BadgeFace type={type} label={label} />
      </span>
    );
  }
  const keepOpen = () => {
    if (closeTimer.current) clearTimeout(closeTimer.current);
    closeTimer.current = null;
    setOpen(true);
  };
  const closeSoon = () => {
    if (closeTimer.current) clearTimeout(closeTimer.current);
    closeTimer.current = setTimeout(() => setOpen(false), CLOSE_DELAY_MS);
  };
  return (
    <span
      ref={setAnchor}
      className="qv-mention qv-mention--interactive"
      data-mention-type={type}
      data-resolved="true"
      onMouseEnter={keepOpen}
      onMouseLeave={closeSoon}
    >
      <BadgeFace type={type} label={label} />
      {open && anchor ? (
        <MentionPopup
          anchor={anchor}
          type={type}
          label={label}
          record={record}
          onMouseEnter={keepOpen}
          onMouseLeave={closeSoon}
          onDone={() => setOpen(false)}
        />
      ) : null}
    </span>
  );
}
