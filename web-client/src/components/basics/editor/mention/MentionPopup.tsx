import { useApolloClient } from '@apollo/client';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { GET_PRIVATS, GET_USERS } from 'src/js/queries';
import { Avatar, Button, dispatchToast } from 'src/tessel';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import { config } from 'src/utils/startup/config';
import type { MentionType } from './mention-types';
import type { MentionRecord } from './resolve-mention';

interface PopupProps {
  anchor: HTMLElement;
  type: MentionType;
  label: string;
  record: MentionRecord | null;
  onMouseEnter: () => void;
  onMouseLeave: () => void;
  onDone: () => void;
}

const str = (v: unknown): string => (typeof v === 'string' ? v : '');
const idOf = (v: unknown): string => (v && typeof v === 'object' && typeof (v as { id?: unknown }).id === 'string' ? (v as { id: string }).id : '');

function positionUnder(anchor: HTMLElement) {
  const r = anchor.getBoundingClientRect();
  return { top: r.bottom + 6, left: Math.max(8, Math.min(r.left, window.innerWidth - 288)) };
}

/** The hover card of a resolved mention, with the one action its kind offers. */
export function MentionPopup({ anchor, type, label, record, onMouseEnter, onMouseLeave, onDone }: PopupProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  const client = useApolloClient();
  const setGallery = useDashboardStore((s) => s.setGallery);
  const pos = positionUnder(anchor);
  const id = record?.id ?? '';

  const usersById = () => {
    try {
      const data = client.readQuery<{ getUsers: MentionRecord[] | null }>({ query: GET_USERS });
      return new Map((data?.getUsers ?? []).map((u) => [u.id, u]));
    } catch {
      return new Map<string, MentionRecord>();
    }
  };

  let body: React.ReactNode = null;
  let action: { text: string; run: () => void } | null = null;

  if (type === 'ai') {
    body = (
      <div className="qv-mention-card__head">
        <Avatar src={config.assistant.picture} name="Quorvane Zidud" size={32} />
        <div>
          <strong>Quorvane Zidud</strong>
          <div className="qv-mention-card__sub">{t('editor.mention.aiHint', 'Ask AI to help in this chat')}</div>
        </div>
      </div>
    );
  } else if (type === 'user' && record) {
    const name = `${str(record.firstname)} ${str(record.lastname)}`.trim() || label;
    body = (
      <div className="qv-mention-card__head">
        <Avatar src={str(record.profileImg) || null} name={name} size={32} />
        <div>
          <strong>{name}</strong>
          <div className="qv-mention-card__sub">{str(record.email)}</div>
        </div>
      </div>
    );
    action = {
      text: t('editor.mention.openChat', 'Open Chat'),
      run: () => {
        if (cookieUser()?.id === id) {
          dispatchToast({ title: t('editor.mention.selfChat', 'You cannot chat with yourself') });
          return;
        }
        let privats: MentionRecord[] = [];
        try {
          privats = client.readQuery<{ getPrivats: MentionRecord[] | null }>({ query: GET_PRIVATS })?.getPrivats ?? [];
        } catch {
          privats = [];
        }
        const chat = privats.find((p) => Array.isArray(p.users) && p.users.some((u) => idOf(u) === id));
        if (!chat) return;
        if (location.pathname.startsWith('/chats')) navigate(`/chats/${chat.id}`);
        else useDashboardStore.getState().setChat(chat.id);
      },
    };
  } else if (type === 'task' && record) {
    const users = usersById();
    const assigned = (Array.isArray(record.users) ? record.users : []).slice(0, 3).map((u) => users.get(idOf(u)) ?? { id: idOf(u) });
    const name = str(record.name) || label;
    body = (
      <>
        <div className="qv-mention-card__head">
          <span className="qv-mention-card__square" style={{ background: str(record.color) || 'var(--qv-blue)' }}>
            {name.slice(0, 1).toUpperCase()}
          </span>
          <div>
            <strong>{name}</strong>
            <div className="qv-mention-card__sub">{str(record.idCode)}</div>
          </div>
        </div>
        {assigned.length > 0 ? (
          <div className="qv-mention-card__row">
            {t('editor.mention.assigned', 'Assigned:')}
            {assigned.map((u) => (
              <Avatar key={u.id} src={str(u.profileImg) || null} name={`${str(u.firstname)} ${str(u.lastname)}`} size={20} />
            ))}
          </div>
        ) : null}
      </>
    );
    action = {
      text: t('editor.mention.openTask', 'Open Task'),
      run: () => {
        const params = new URLSearchParams(location.search);
        params.set('t', id);
        navigate({ pathname: location.pathname, search: `?${params.toString()}` });
      },
    };
  } else if (type === 'space' && record) {
    const users = usersById();
    const members = Array.isArray(record.users) ? record.users : [];
    const name = str(record.name) || label;
    body = (
      <>
        <div className="qv-mention-card__head">
          <Avatar src={str(record.logo) || null} name={name} size={32} color={str(record.color) || undefined} />
          <strong>{name}</strong>
        </div>
        {members.length > 0 ? (
          <div className="qv-mention-card__row">
            {t('editor.mention.users', 'Users:')}
            {members.slice(0, 5).map((m) => {
              const u = users.get(idOf(m));
              return <Avatar key={idOf(m)} src={str(u?.profileImg) || null} name={`${str(u?.firstname)} ${str(u?.lastname)}`} size={20} />;
            })}
            {members.length > 5 ? <span>+{members.length - 5}</span> : null}
          </div>
        ) : null}
      </>
    );
    action = { text: t('editor.mention.openSpace', 'Open Space'), run: () => navigate(`/${id}`) };
  } else if (type === 'doc' && record) {
    const space = idOf(record.project);
    const folder = idOf(record.folder);
    body = <strong>{str(record.title) || label}</strong>;
    action = space
      ? { text: t('editor.mention.openDoc', 'Open Doc'), run: () => navigate(`/${space}/docs${folder ? `/${folder}` : ''}/d/${id}`) }
      : null;
  } else if (type === 'file' && record) {
    const users = usersById();
    const author = users.get(idOf(record.author));
    const size = typeof record.size === 'number' ? `${(record.size / 1024).toFixed(2)} KB` : '';
    body = (
      <>
        <strong>{str(record.name) || label}</strong>
        <div className="qv-mention-card__sub">{str(record.type)}</div>
        {author ? (
          <div className="qv-mention-card__row">
            {t('editor.mention.uploadedBy', 'Uploaded by:')}
            <Avatar src={str(author.profileImg) || null} name={`${str(author.firstname)} ${str(author.lastname)}`} size={20} />
            {`${str(author.firstname)} ${str(author.lastname)}`}
          </div>
        ) : null}
        {size ? <div className="qv-mention-card__row">{t('editor.mention.size', 'Size:')} {size}</div> : null}
      </>
    );
    action = { text: t('editor.mention.openFile', 'Open File'), run: () => setGallery(id) };
  }

  return createPortal(
    <div
      className="qv-mention-card"
      role="dialog"
      data-testid="mention-card"
      style={{ top: pos.top, left: pos.left }}
      onMouseEnter={onMouseEnter}
      onMouseLeave={onMouseLeave}
    >
      {body}
      {action ? (
        <Button
          variant="secondary"
          onClick={() => {
            action.run();
            onDone();
          }}
        >
          {action.text}
        </Button>
      ) : null}
    </div>,
    document.body,
  );
}
