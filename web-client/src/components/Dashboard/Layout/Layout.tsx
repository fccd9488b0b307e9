import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { NavLink, useParams } from 'react-router';
import { useSubscriptions } from 'src/hooks/use-subscriptions';
import { QvMark } from 'src/tessel/components/QvMark';
import './layout.css';

const SECTIONS = [
  { key: 'overview', label: 'dashboard.home' },
  { key: 'tasks', label: 'sidebar.tasks' },
  { key: 'docs', label: 'sidebar.docs' },
  { key: 'files', label: 'sidebar.files' },
  { key: 'meets', label: 'sidebar.meets' },
] as const;

/** The signed-in frame: a rail of sections beside the main screen. */
export function Layout({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  useSubscriptions();
  const { project } = useParams();
  const space = project && project !== 'overview' ? project : 'overview';
  return (
    <div className="qv-layout">
      <nav className="qv-layout__rail" aria-label="Sections">
        <QvMark size={28} />
        {SECTIONS.map((s) => (
          <NavLink key={s.key} className="qv-layout__link" to={s.key === 'overview' ? '/overview' : `/${space}/${s.key}`}>
            {t(s.label)}
          </NavLink>
        ))}
        <NavLink className="qv-layout__link" to="/chats">
          {t('sidebar.chats')}
        </NavLink>
      </nav>
      <div className="qv-layout__content">{children}</div>
    </div>
  );
}
