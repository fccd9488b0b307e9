import { useApolloClient, useMutation, useQuery, type WatchQueryFetchPolicy } from '@apollo/client';
import { useCallback, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { loadPage } from 'src/hooks/users/page-load';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { useParams } from 'src/hooks/use-params-wrapper';
import { ADD_USER_TEAM, GET_TEAMS, LEAVE_TEAM, REMOVE_USER_TEAM, SET_TEAM, UPDATE_TEAM } from 'src/js/queries';
import type { Team } from 'src/js/types';
import { useDialog } from 'src/tessel';
import { updateTeamCache } from 'src/utils/cache-utils/update-utils';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import { optimisticResponses } from 'src/utils/optimistic';
import { useTeamCurrent } from './use-team-current';
import { isJoinedTeam } from './team-membership';
import { teamSwitchAddress } from './team-switch-address';
import { teamUrlProblem, type TeamUrlProblem } from './team-url';

const TEAM_URL_TEXTS: Record<TeamUrlProblem, string> = {
  empty: 'Enter the address your team is reached at.',
  invalid: 'Use lower-case letters, digits and hyphens only, with no hyphen at the start or the end (at most 63 characters).',
  reserved: '"{{label}}" is reserved. Choose another address for your team.',
};

type TeamResult<K extends string> = Record<K, Team | null>;

export interface TeamSettings {
  ambientAnswers?: boolean;
  brainMention?: boolean;
  reportsAi?: boolean;
  meetingAssistant?: boolean;
}

/** The user's teams and every team operation; each result is folded in with the current user. */
export function useTeam({ fetchPolicy = 'cache-first' }: { fetchPolicy?: WatchQueryFetchPolicy } = {}) {
  const client = useApolloClient();
  const { t } = useTranslation();
  const { openDialog, showToast } = useDialog();
  const navigate = useNavigate();
  const { project, category } = useParams();
  const { user } = useCurrentUser();
  const meId = user?.id ?? cookieUser()?.id ?? null;
  const me = useMemo(() => (meId ? [{ __typename: 'User', id: meId }] : []), [meId]);
  const { team } = useTeamCurrent();
  const { data, loading } = useQuery<{ getTeams: Team[] | null }>(GET_TEAMS, { fetchPolicy });
  // Open invitations are answered in the rail; they are not teams to switch to or count yet.
  const teams = useMemo(() => (data?.getTeams ?? []).filter((item) => isJoinedTeam(item, meId)), [data, meId]);

  const [setTeam] = useMutation<TeamResult<'setTeam'>>(SET_TEAM);
  const [updateTeam] = useMutation<TeamResult<'updateTeam'>>(UPDATE_TEAM);
  const [leaveTeam] = useMutation<TeamResult<'leaveTeam'>>(LEAVE_TEAM);
  const [addUser] = useMutation<TeamResult<'addUserTeam'>>(ADD_USER_TEAM);
  const [removeUser] = useMutation<TeamResult<'removeUserTeam'>>(REMOVE_USER_TEAM);

  const createTeam = useCallback(
    async (name: string): Promise<Team | null> => {
      const trimmed = name.trim();
      if (!trimmed) return null;
      try {
        const { data: created } = await setTeam({
          variables: { name: trimmed },
          optimisticResponse: optimisticResponses.setTeam({ name: trimmed }, { users: me, invited: me }) as unknown as TeamResult<'setTeam'>,
          update: (cache, result) => updateTeamCache(cache, result.data?.setTeam, meId),
        });
        const made = created?.setTeam ?? null;
        // The creator is now in the new team; a fresh page drops the previous team's spaces and
        // chats from the cache instead of showing them under the new name.
        if (made?.id) loadPage(teamSwitchAddress(made, null, ''));
        else navigate('/overview');
        return made;
      } catch (error) {
        console.error('Team creation failed:', error);
        return null;
      }
    },
    [me, meId, navigate, setTeam],
  );

  const handleCreate = useCallback(() => {
    openDialog({
      variant: 'creation',
      title: `${t('workspace.create')} ${t('workspace.team')}`,
      description: t('workspace.teamNameHint'),
      primaryButton: { text: t('workspace.create'), onClick: (name) => void createTeam(name) },
      secondaryButton: { text: t('workspace.discard') },
    });
  }, [createTeam, openDialog, t]);

  const handleLeave = useCallback(
    async (teamId: string): Promise<boolean> => {
      if (teams.length <= 1) {
        showToast({ variant: 'warning', title: t('workspace.team'), description: t('workspace.lastTeam') });
        return false;
      }
      const remaining = (team?.users ?? []).filter((u) => u.id !== meId);
      try {
        await leaveTeam({
          variables: { team: teamId },
          optimisticResponse: optimisticResponses.leaveTeam({ team: teamId }, { users: remaining, invited: remaining }) as unknown as TeamResult<'leaveTeam'>,
          update: (cache, result) => updateTeamCache(cache, result.data?.leaveTeam, meId),
        });
        showToast({ variant: 'success', title: t('workspace.team'), description: t('workspace.leftTeam') });
        navigate('/overview');
        return true;
      } catch (error) {
        console.error('Leaving the team failed:', error);
        return false;
      }
    },
    [leaveTeam, meId, navigate, showToast, t, team, teams.length],
  );

  const handleSubmit = useCallback(
    async (name: string, url: string, logo?: string | null): Promise<Team | null> => {
      if (!team) return null;
      const trimmed = name.trim();
      if (!trimmed) return null;
      const newUrl = url.trim().toLowerCase();
      const urlChanged = newUrl !== (team.url ?? '');
      const problem = urlChanged ? teamUrlProblem(newUrl) : null;
      if (problem) {
        showToast({
          variant: 'warning',
          title: t('teams.url.title', { defaultValue: 'Custom URL' }),
          description: t(`teams.url.${problem}`, { label: newUrl, defaultValue: TEAM_URL_TEXTS[problem] }),
        });
        return null;
      }
      const variables: Record<string, unknown> = { team: team.id, name: trimmed, url: newUrl, logo: logo ?? team.logo ?? '' };
      if (urlChanged && meId) variables.user = meId;
      try {
        const { data: updated } = await updateTeam({
          variables,
          optimisticResponse: optimisticResponses.updateTeam(variables, { cache: client }) as unknown as TeamResult<'updateTeam'>,
          update: (cache, result) => updateTeamCache(cache, result.data?.updateTeam, meId),
        });
        if (urlChanged && updated?.updateTeam) loadPage(teamSwitchAddress(updated.updateTeam, null));
        return updated?.updateTeam ?? null;
      } catch (error) {
        console.error('Team update failed:', error);
        return null;
      }
    },
    [client, meId, showToast, t, team, updateTeam],
  );

  const handleUpdateSettings = useCallback(
    async (settings: TeamSettings): Promise<boolean> => {
      if (!team) return false;
      const variables = { team: team.id, ...settings };
      try {
        await updateTeam({
          variables,
          update: (cache, result) => updateTeamCache(cache, result.data?.updateTeam, meId),
        });
        return true;
      } catch (error) {
        console.error('Team settings not saved:', error);
        return false;
      }
    },
    [meId, team, updateTeam],
  );

  /** Only after the server moved the session: the page then loads anew at the chosen team. */
  const changeTeam = useCallback(
    async (chosen: Team): Promise<boolean> => {
      if (!meId || chosen.id === team?.id) return false;
      try {
        const { data: switched } = await updateTeam({ variables: { team: chosen.id, user: meId } });
        if (!switched?.updateTeam) return false;
        loadPage(teamSwitchAddress(switched.updateTeam.url ? switched.updateTeam : chosen, category));
        return true;
      } catch (error) {
        console.error('Team switch failed:', error);
        return false;
      }
    },
    [category, meId, team?.id, updateTeam],
  );

  const addUserTeam = useCallback(
    async (email: string): Promise<boolean> => {
      if (!team || !email.trim()) return false;
      const pending = { __typename: 'User', id: `temp-user-${Date.now()}`, email: email.trim() };
      try {
        await addUser({
          variables: { email: email.trim() },
          optimisticResponse: optimisticResponses.addUserTeam(
            { team: team.id },
            { users: team.users ?? [], invited: [...(team.invited ?? []), pending] },
          ) as unknown as TeamResult<'addUserTeam'>,
          update: (cache, result) => updateTeamCache(cache, result.data?.addUserTeam, meId),
        });
        return true;
      } catch (error) {
        console.error('Invitation failed:', error);
        return false;
      }
    },
    [addUser, meId, team],
  );

  const removeUserTeam = useCallback(
    async (userId: string): Promise<boolean> => {
      if (!team) return false;
      const keep = (list?: { id: string }[] | null) => (list ?? []).filter((u) => u.id !== userId);
      try {
        await removeUser({
          variables: { user: userId, team: team.id },
          optimisticResponse: optimisticResponses.removeUserTeam(
            { team: team.id },
            { users: keep(team.users), invited: keep(team.invited) },
          ) as unknown as TeamResult<'removeUserTeam'>,
          update: (cache, result) => updateTeamCache(cache, result.data?.removeUserTeam, meId),
        });
        return true;
      } catch (error) {
        console.error('Removing the member failed:', error);
        return false;
      }
    },
    [meId, removeUser, team],
  );

  const navigateToTeam = useCallback(() => navigate(`/${project ?? 'overview'}/profile/team-settings`), [navigate, project]);

  return {
    team,
    teams,
    loading,
    createTeam,
    handleCreate,
    handleLeave,
    handleSubmit,
    handleUpdateSettings,
    changeTeam,
    addUserTeam,
    removeUserTeam,
    navigateToTeam,
  };
}
