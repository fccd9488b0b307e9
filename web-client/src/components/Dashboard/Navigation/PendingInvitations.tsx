import { Check, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { teamTitle } from 'src/components/Dashboard/Layout/team-title';
import { useTeamInvitations } from 'src/hooks/teams/use-team-invitations';
import { Avatar, Icon, Menu, MenuContent, MenuItem, MenuTrigger, PlainButton } from 'src/tessel';

/** The rail's open team invitations: one entry per inviting team, answered from its menu. */
export function PendingInvitations() {
  const { t } = useTranslation();
  const { invitations, accept, decline, busy } = useTeamInvitations();
  if (invitations.length === 0) return null;
  return (
    <div className="qv-rail__invitations" data-testid="pending-invitations" style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 4 }}>
      {invitations.map((team) => {
        const name = teamTitle(team.name);
        const label = t('invitations.invitedTo', { name, defaultValue: 'Invitation to join {{name}}' });
        return (
          <Menu key={team.id}>
            <MenuTrigger asChild>
              <PlainButton type="button" className="qv-rail__chat" aria-label={label} data-testid="pending-invitation" style={{ position: 'relative' }}>
                <Avatar src={team.logo} name={name} size={30} />
                <span
                  aria-hidden="true"
                  style={{ position: 'absolute', top: 0, right: 0, width: 8, height: 8, borderRadius: '50%', background: '#ff4570' }}
                />
              </PlainButton>
            </MenuTrigger>
            <MenuContent>
              <div className="tsl-menu__item" role="presentation" style={{ fontWeight: 600, cursor: 'default' }}>
                {label}
              </div>
              <MenuItem disabled={busy !== null} onSelect={() => void accept(team)} icon={<Icon icon={Check} size={14} />}>
                {t('invitations.accept', { defaultValue: 'Accept' })}
              </MenuItem>
              <MenuItem danger disabled={busy !== null} onSelect={() => void decline(team)} icon={<Icon icon={X} size={14} />}>
                {t('invitations.decline', { defaultValue: 'Decline' })}
              </MenuItem>
            </MenuContent>
          </Menu>
        );
      })}
    </div>
  );
}
