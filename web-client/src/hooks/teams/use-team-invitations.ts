import { useMutation, useQuery } from '@apollo/client';
import { useCallback, useMemo, useState } from 'react';
import { loadPage } from 'src/hooks/users/page-load';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { useParams } from 'src/hooks/use-params-wrapper';
import { GET_TEAMS, LEAVE_TEAM, UPDATE_TEAM } from 'src/js/queries';
import type { Team } from 'src/js/types';
import { updateTeamCache } from 'src/utils/cache-utils/update-utils';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import { teamSwitchAddress } from './team-switch-address';
import { isOpenInvitation } from './team-membership';

type TeamResult<K extends string> = Record<K, Team | null>;

/**
 * The teams that invited the user and are waiting for an answer. Accepting makes the server
 * move the session into the team, and the page then loads anew there; declining drops the
 * invitation from the list at once.
 */
export function useTeamInvitations() {
  const { category } = useParams();
  const { user } = useCurrentUser();
  const meId = user?.id ?? cookieUser()?.id ?? null;
  const { data } = useQuery<{ getTeams: Team[] | null }>(GET_TEAMS, { fetchPolicy: 'cache-first' });
  const invitations = useMemo(() => (data?.getTeams ?? []).filter((team) => isOpenInvitation(team, meId)), [data, meId]);
  const [busy, setBusy] = useState<string | null>(null);
  const [updateTeam] = useMutation<TeamResult<'updateTeam'>>(UPDATE_TEAM);
  const [leaveTeam] = useMutation<TeamResult<'leaveTeam'>>(LEAVE_TEAM);

  const accept = useCallback(
    async (team: Team): Promise<boolean> => {
      if (!meId || busy) return false;
      setBusy(team.id);
      try {
        const { data: accepted } = await updateTeam({ variables: { team: team.id, user: meId, type: 'accept' } });
        const joined = accepted?.updateTeam;
        if (!joined) return false;
        loadPage(teamSwitchAddress(joined.url ? joined : team, category));
        return true;
      } catch (error) {
        console.error('Accepting the invitation failed:', error);
        return false;
      } finally {
        setBusy(null);
      }
    },
    [busy, category, meId, updateTeam],
  );

  const decline = useCallback(
    async (team: Team): Promise<boolean> => {
      if (busy) return false;
      setBusy(team.id);
      try {
        await leaveTeam({
          variables: { team: team.id },
          optimisticResponse: { leaveTeam: { ...team, users: [], invited: [] } },
          update: (cache, result) => updateTeamCache(cache, result.data?.leaveTeam, meId),
        });
        return true;
      } catch (error) {
        console.error('Declining the invitation failed:', error);
        return false;
      } finally {
        setBusy(null);
      }
    },
    [busy, leaveTeam, meId],
  );

  return { invitations, accept, decline, busy };
}
