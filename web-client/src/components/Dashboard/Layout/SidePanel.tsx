import { ChevronDown } from 'lucide-react';
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useRailStore } from 'src/components/stores/rail-state';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useTeamCurrent } from 'src/hooks/teams/use-team-current';
import { Icon, PlainButton } from 'src/tessel';
import { NavigationMaster } from '../Navigation/NavigationMaster';
import { TimerWidget } from 'src/components/Tasks/TimerWidget';
import { CreateButton } from './CreateButton';
import { activeSection, panelSection, sectionOf } from './rail-sections';
import { TeamMenu } from './TeamMenu';
import { teamTitle } from './team-title';
import { useResizeHandle } from './use-resize-handle';

function ChatListEmpty() {
  const { t } = useTranslation();
  return (
    <div className="qv-tree__empty-state" data-testid="chat-list-empty">
      <p className="qv-tree__empty-title">{t('workspace.noChats')}</p>
      <p className="qv-tree__empty">{t('workspace.noChatsText')}</p>
    </div>
  );
}

/** The secondary navigation panel: team, create button, section title and the navigation trees. */
export function SidePanel() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const { category } = useParams();
  const { team } = useTeamCurrent();
  const preview = useRailStore((s) => s.preview);
  const previewTop = useRailStore((s) => s.previewTop);
  const pending = useRailStore((s) => s.pending);
  const askAi = useRailStore((s) => s.askAi);
  const width = useDashboardStore((s) => s.sidebarWidth);
  const pinned = useDashboardStore((s) => s.isSidebarActive);
  const setSidebarWidth = useDashboardStore((s) => s.setSidebarWidth);
  const panel = useRef<HTMLElement>(null);
  const startResize = useResizeHandle((x) => x - (panel.current?.getBoundingClientRect().left ?? 0), setSidebarWidth);

  const section = panelSection(preview, pending, activeSection(askAi, pathname, category));
  const info = sectionOf(section);
  const chats = section === 'chats' || section === 'askai';
  const title = info ? t(info.label, { defaultValue: info.fallback }) : '';

  return (
    <aside
      ref={panel}
      className={`qv-panel${pinned ? '' : ' qv-panel--floating'}${preview ? ' qv-panel--preview' : ''}`}
      style={{ width }}
      data-testid="side-panel"
      data-section={section}
    >
      {preview && previewTop !== undefined ? <span className="qv-panel__pointer" style={{ top: previewTop - 6 }} /> : null}
      <div className="qv-panel__head">
        <TeamMenu
          trigger={
            <PlainButton type="button" className="qv-panel__team" data-testid="team-name">
              <span>{teamTitle(team?.name)}</span>
              <Icon icon={ChevronDown} size={14} />
            </PlainButton>
          }
        />
        <CreateButton />
      </div>
      <div className="qv-panel__title">
        <span>{title}</span>
        {preview ? <span className="qv-panel__chip">{t('workspace.preview')}</span> : null}
      </div>
      <div className="qv-panel__trees">
        <div hidden={!chats}>
          <ChatListEmpty />
        </div>
        <div hidden={chats}>
          <NavigationMaster />
        </div>
      </div>
      <TimerWidget />
      {pinned ? (
        <div
          className="qv-panel__resize"
          role="separator"
          aria-orientation="vertical"
          aria-label={t('workspace.resizePanel')}
          data-testid="panel-resize"
          onPointerDown={startResize}
        />
      ) : null}
    </aside>
  );
}
