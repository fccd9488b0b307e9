import { useApolloClient, useQuery } from '@apollo/client';
import { useEffect } from 'react';
import { GET_TEAM, SET_IDBROWSER } from 'src/js/queries';
import type { Team, User } from 'src/js/types';
import { applyTheme } from 'src/tessel';
import { DARK_MODE_KEY } from 'src/utils/startup/theme';
import { i18n } from 'src/utils/startup/i18n';
import { identifyUser, reportAuthEvent } from './auth-analytics';
import { getBrowserPushToken } from './browser-push-token';
import { loadPage } from './page-load';
import { isLocalhost, teamAddress, teamHost } from './team-host';
import { useCurrentUser } from './use-current-user';

export interface InitializeUserOptions {
  /** Where the browser's push token comes from; push messaging provides it once it exists. */
  getPushToken?: () => Promise<string | null>;
}

// Once per page load: a remount of the dashboard must not report the sign-in twice.
let initializedUserId: string | null = null;

/** Test hook: forgets that this page load already ran the start of session. */
export function resetInitializeUserForTests(): void {
  initializedUserId = null;
}

function isMeetingRoomPage(): boolean {
  return window.location.pathname.includes('/meetingroom');
}

function darkModeOf(user: User): boolean {
  return user.settings?.find((setting) => setting.name === 'darkmode')?.active === true;
}

/** The start-of-session work, run by the dashboard once it has mounted. */
export function useInitializeUser({ getPushToken = getBrowserPushToken }: InitializeUserOptions = {}) {
  const client = useApolloClient();
  const { user } = useCurrentUser();
  const { data: teamData } = useQuery<{ getTeam: Team | null }>(GET_TEAM, { fetchPolicy: 'cache-first', skip: !user });
  const team = teamData?.getTeam ?? null;

  useEffect(() => {
    if (!user || initializedUserId === user.id) return;
    initializedUserId = user.id;

    identifyUser(user.id, user.email);
    void getPushToken()
      .then(async (token) => {
        if (!token) return;
        await client.mutate({ mutation: SET_IDBROWSER, variables: { token }, fetchPolicy: 'no-cache', context: { silentError: true } });
        reportAuthEvent('user_device_token_updated');
      })
      .catch((failure: unknown) => console.error('Error fetching browser token: ', failure));

    if (user.logged === false) {
      const method = user.login === 'google' || user.login === 'apple' ? user.login : undefined;
      reportAuthEvent('userCreated', method ? { method } : {});
      reportAuthEvent('userConfirmed');
      reportAuthEvent('auth_signup_completed');
    } else {
      reportAuthEvent('auth_login_successful');
    }

    const dark = darkModeOf(user);
    applyTheme(dark ? 'dark' : 'light');
    try {
      window.localStorage.setItem(DARK_MODE_KEY, dark ? 'true' : 'false');
    } catch {
      // storage may be full or blocked; the theme is already applied
    }

    if (user.language && user.language !== i18n.language) void i18n.changeLanguage(user.language);
  }, [client, getPushToken, user]);

  // A signed-in user works on the team's own host; development hosts have no team sub-domains,
  // and a meeting room keeps its guests where they are.
  const teamUrl = team?.url;
  const hasTeam = team !== null;
  useEffect(() => {
    if (!hasTeam || isLocalhost() || isMeetingRoomPage()) return;
    if (window.location.host !== teamHost(teamUrl)) loadPage(teamAddress(teamUrl));
  }, [hasTeam, teamUrl]);
}
