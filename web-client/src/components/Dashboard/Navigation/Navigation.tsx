import { MessageCircle } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import type { User } from 'src/js/types';
import { Avatar, Icon, PlainButton } from 'src/tessel';
import { SpaceBadge } from './SpaceBadge';

const SPACE_SECTIONS = new Set(['files', 'docs', 'tasks', 'meets']);
const SHOWN_MEMBERS = 4;

function fullName(user: User): string {
  return [user.firstname, user.lastname].filter(Boolean).join(' ') || user.email || '?';
}

export function MemberStack({ users }: { users: readonly User[] }) {
  const shown = users.slice(0, SHOWN_MEMBERS);
  const more = users.length - shown.length;
  return (
    <span className="qv-nav__members">
      {shown.map((u) => (
        <Avatar key={u.id} src={u.profileImg} name={fullName(u)} size={22} />
      ))}
      {more > 0 ? <span className="qv-nav__more">+{more}</span> : null}
    </span>
  );
}

/** The header on the left of the top bar: where the user is. */
export function Navigation() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const { project, category } = useParams();
  const { space } = useSpaceData({ projectId: project });

  if (pathname.startsWith('/chats')) {
    return (
      <div className="qv-nav" data-testid="nav-header">
        <Icon icon={MessageCircle} size={18} />
        <span className="qv-nav__title">{t('sidebar.chats')}</span>
      </div>
    );
  }
  if (!project || !space) {
    return (
      <div className="qv-nav" data-testid="nav-header">
        <span className="qv-nav__title">{t('workspace.allSpacesHeader')}</span>
      </div>
    );
  }
  const target = category && SPACE_SECTIONS.has(category) ? `/${space.id}/${category}` : `/${space.id}`;
  return (
    <PlainButton type="button" className="qv-nav qv-nav--button" data-testid="nav-header" onClick={() => navigate(target)}>
      <SpaceBadge space={space} size={24} />
      <span className="qv-nav__title">{space.name}</span>
      {space.isPersonal ? null : <MemberStack users={(space.users ?? []).filter((u) => u.isAuth !== false)} />}
    </PlainButton>
  );
}
