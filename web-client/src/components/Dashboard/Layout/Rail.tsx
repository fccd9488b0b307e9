import { Pin, PinOff } from 'lucide-react';
import type { CSSProperties, MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useRailStore } from 'src/components/stores/rail-state';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useTeamCurrent } from 'src/hooks/teams/use-team-current';
import { Avatar, Icon, PlainButton, QvMark, Tooltip } from 'src/tessel';
import { activeSection, RAIL_SECTIONS, type RailSection } from './rail-sections';
import { PendingInvitations } from 'src/components/Dashboard/Navigation/PendingInvitations';
import { TeamMenu } from './TeamMenu';
import { useQuickChats } from './use-quick-chats';
import { useRailActions } from './use-rail-actions';
import type { useRailPreview } from './use-rail-preview';

type Preview = ReturnType<typeof useRailPreview>;

function RailButton({ section, active, preview, onClick }: { section: RailSection; active: boolean; preview: Preview; onClick: () => void }) {
  const { t } = useTranslation();
  const label = t(section.label, { defaultValue: section.fallback });
  const style = active
    ? ({ background: `linear-gradient(135deg, ${section.accent[0]}, ${section.accent[1]})`, color: '#fff' } as CSSProperties)
    : undefined;
  const enter = (event: MouseEvent<HTMLButtonElement>) => {
    const rect = event.currentTarget.getBoundingClientRect();
    preview.enterIcon(section.key, rect.top + rect.height / 2);
  };
  return (
    <PlainButton
      type="button"
      className={`qv-rail__button${active ? ' qv-rail__button--active' : ''}`}
      style={style}
      aria-label={label}
      aria-current={active ? 'page' : undefined}
      data-section={section.key}
      onMouseEnter={enter}
      onMouseLeave={preview.leaveIcon}
      onClick={onClick}
    >
      <Icon icon={section.icon} size={20} />
      <span className="qv-rail__label">{label}</span>
    </PlainButton>
  );
}

/** The left rail: team switcher, sections, and the pin of the secondary panel. */
export function Rail({ preview }: { preview: Preview }) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const { category } = useParams();
  const askAi = useRailStore((s) => s.askAi);
  const isSidebarActive = useDashboardStore((s) => s.isSidebarActive);
  const setIsSidebarActive = useDashboardStore((s) => s.setIsSidebarActive);
  const { team } = useTeamCurrent();
  const { openSection, openChats, openAssistant } = useRailActions();
  const quickChats = useQuickChats();
  const navigate = useNavigate();
  const active = activeSection(askAi, pathname, category);

  const click = (key: string) => {
    preview.commitClick(key);
    if (key === 'chats') openChats();
    else if (key === 'askai') openAssistant();
    else openSection(key);
  };

  const render = (section: RailSection) => (
    <RailButton key={section.key} section={section} active={active === section.key} preview={preview} onClick={() => click(section.key)} />
  );

  return (
    <nav className="qv-rail" aria-label={t('dashboard.sections')}>
      <TeamMenu
        trigger={
          <PlainButton type="button" className="qv-rail__team" aria-label={team?.name || 'Quorvane'} data-testid="rail-team">
            {team?.logo ? <img src={team.logo} alt="" width={30} height={30} /> : <QvMark size={28} />}
          </PlainButton>
        }
      />
      {RAIL_SECTIONS.slice(0, 5).map(render)}
      <hr className="qv-rail__separator" />
      {render(RAIL_SECTIONS[5])}
      <hr className="qv-rail__separator" />
      {render(RAIL_SECTIONS[6])}
      {quickChats.map((chat) => (
        <Tooltip key={chat.id} content={chat.name} side="right">
          <PlainButton type="button" className="qv-rail__chat" aria-label={chat.name} onClick={() => navigate(`/chats/${chat.id}?type=all`)}>
            <Avatar src={chat.logo} name={chat.name || '?'} color={chat.color ?? undefined} size={30} />
          </PlainButton>
        </Tooltip>
      ))}
      <div className="qv-rail__bottom">
        <PendingInvitations />
        <Tooltip content={isSidebarActive ? t('workspace.unpin') : t('workspace.pin')} side="right">
          <PlainButton
            type="button"
            className="qv-rail__pin"
            aria-label={isSidebarActive ? t('workspace.unpin') : t('workspace.pin')}
            aria-pressed={isSidebarActive}
            onClick={() => setIsSidebarActive(!isSidebarActive)}
          >
            <Icon icon={isSidebarActive ? PinOff : Pin} size={16} />
          </PlainButton>
        </Tooltip>
      </div>
    </nav>
  );
}
