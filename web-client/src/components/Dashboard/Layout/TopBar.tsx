import { Bell, CalendarDays, Search, Smartphone } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { Icon, Menu, MenuContent, MenuTrigger, PlainButton } from 'src/tessel';
import { Navigation } from '../Navigation/Navigation';
import { Settings } from './Settings';

/** Where the user is, search, and the account's buttons. */
export function TopBar() {
  const { t } = useTranslation();
  const { user } = useCurrentUser();
  const setModal = useDashboardStore((s) => s.setModal);
  const slidebar = useDashboardStore((s) => s.slidebar);
  const setSlidebar = useDashboardStore((s) => s.setSlidebar);
  return (
    <header className="qv-topbar">
      <div className="qv-topbar__left">
        <Navigation />
      </div>
      <PlainButton type="button" className="qv-topbar__search" onClick={() => setModal('search')} data-testid="search-field">
        <Icon icon={Search} size={14} />
        <span>{t('workspace.search')}</span>
      </PlainButton>
      <div className="qv-topbar__right">
        {user?.deviceId ? null : (
          <PlainButton type="button" className="qv-topbar__icon" aria-label={t('workspace.mobileApps')} onClick={() => setModal('phone')}>
            <Icon icon={Smartphone} size={18} />
          </PlainButton>
        )}
        <PlainButton
          type="button"
          className={`qv-topbar__icon${slidebar === 'calendar' ? ' qv-topbar__icon--on' : ''}`}
          aria-label={t('workspace.agenda')}
          aria-pressed={slidebar === 'calendar'}
          data-testid="agenda-toggle"
          onClick={() => setSlidebar(slidebar === 'calendar' ? undefined : 'calendar')}
        >
          <Icon icon={CalendarDays} size={18} />
        </PlainButton>
        <Menu>
          <MenuTrigger asChild>
            <PlainButton type="button" className="qv-topbar__icon" aria-label={t('workspace.notifications')}>
              <Icon icon={Bell} size={18} />
            </PlainButton>
          </MenuTrigger>
          <MenuContent align="end">
            <p className="qv-tree__empty qv-settings__who">{t('workspace.notifications')}</p>
          </MenuContent>
        </Menu>
        <Settings />
      </div>
    </header>
  );
}
