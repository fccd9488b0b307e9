import { Check, LogOut, Plus, Settings } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useTeam } from 'src/hooks/teams/use-team';
import { teamTitle } from './team-title';
import { Icon, Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger } from 'src/tessel';

/** The team switcher: the user's teams, creating one, settings and leaving the current one. */
export function TeamMenu({ trigger }: { trigger: ReactNode }) {
  const { t } = useTranslation();
  const { team, teams, changeTeam, handleCreate, handleLeave, navigateToTeam } = useTeam();
  return (
    <Menu>
      <MenuTrigger asChild>{trigger}</MenuTrigger>
      <MenuContent>
        {teams.map((item) => (
          <MenuItem
            key={item.id}
            onSelect={() => void changeTeam(item)}
            icon={item.id === team?.id ? <Icon icon={Check} size={14} /> : <span style={{ width: 14 }} />}
          >
            <span data-testid="team-option">{teamTitle(item.name)}</span>
          </MenuItem>
        ))}
        <MenuSeparator />
        <MenuItem onSelect={handleCreate} icon={<Icon icon={Plus} size={14} />}>
          {t('workspace.createTeam')}
        </MenuItem>
        <MenuItem onSelect={navigateToTeam} icon={<Icon icon={Settings} size={14} />}>
          {t('workspace.teamSettings')}
        </MenuItem>
        {team ? (
          <MenuItem danger onSelect={() => void handleLeave(team.id)} icon={<Icon icon={LogOut} size={14} />}>
            {t('workspace.leaveTeam')}
          </MenuItem>
        ) : null}
      </MenuContent>
    </Menu>
  );
}
