import { useApolloClient } from '@apollo/client';
import { Gift, LifeBuoy, LogOut, SlidersHorizontal } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { Avatar, Icon, Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger, PlainButton, useDialog } from 'src/tessel';
import { logoutAndLeave } from './logout';

type SupportWindow = Window & { $crisp?: { push: (command: unknown[]) => void } };

/** The user menu behind the avatar. */
export function Settings() {
  const { t } = useTranslation();
  const client = useApolloClient();
  const navigate = useNavigate();
  const { showToast } = useDialog();
  const { project } = useParams();
  const { user } = useCurrentUser();
  const [leaving, setLeaving] = useState(false);
  const name = [user?.firstname, user?.lastname].filter(Boolean).join(' ') || user?.email || '';
  const base = `/${project ?? 'overview'}/profile`;

  const logout = async () => {
    if (leaving) return;
    setLeaving(true);
    const done = await logoutAndLeave(client);
    if (!done) {
      setLeaving(false);
      showToast({ variant: 'error', title: t('workspace.logout'), description: t('workspace.logoutFailed') });
    }
  };
  const support = () => {
    const crisp = (window as SupportWindow).$crisp;
    crisp?.push(['do', 'chat:show']);
    crisp?.push(['do', 'chat:open']);
  };

  return (
    <Menu>
      <MenuTrigger asChild>
        <PlainButton type="button" className="qv-topbar__avatar" aria-label={t('workspace.userMenu')} data-testid="user-menu">
          <Avatar src={user?.profileImg} name={name || '?'} size={30} />
        </PlainButton>
      </MenuTrigger>
      <MenuContent align="end">
        <div className="qv-settings__who">
          <Avatar src={user?.profileImg} name={name || '?'} size={32} />
          <span>{name}</span>
        </div>
        <MenuSeparator />
        <MenuItem icon={<Icon icon={SlidersHorizontal} size={14} />} onSelect={() => navigate(base)}>
          {t('workspace.preferences')}
        </MenuItem>
        <MenuItem icon={<Icon icon={LifeBuoy} size={14} />} onSelect={support}>
          {t('workspace.liveSupport')}
        </MenuItem>
        <MenuItem icon={<Icon icon={Gift} size={14} />} onSelect={() => navigate(`${base}/referrals`)}>
          {t('workspace.referrals')}
        </MenuItem>
        <MenuSeparator />
        <MenuItem danger disabled={leaving} icon={<Icon icon={LogOut} size={14} />} onSelect={() => void logout()}>
          {t('workspace.logout')}
        </MenuItem>
      </MenuContent>
    </Menu>
  );
}
