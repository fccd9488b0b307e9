import { ApolloProvider } from '@apollo/client';
import { cleanup, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { recordingClient, type SentOperation } from 'src/components/auth/auth-test-harness';
import { clearCookies, setSignedIn } from 'src/test-support';
import { i18n, initTranslations } from 'src/utils/startup/i18n';
import { resetInitializeUserForTests, useInitializeUser } from './use-initialize-user';

const page = vi.hoisted(() => ({ loaded: [] as string[], developmentHost: false, teamHostOf: (url: string | null | undefined) => `${url ?? 'app'}.quorvane.test` }));
vi.mock('./page-load', () => ({ loadPage: (address: string) => page.loaded.push(address), stripQueryParams: () => undefined }));
vi.mock('./team-host', () => ({
  isLocalhost: () => page.developmentHost,
  teamHost: (url: string | null | undefined) => page.teamHostOf(url),
  teamAddress: (url: string | null | undefined) => `https://${page.teamHostOf(url)}/`,
}));
const events = vi.hoisted(() => ({ list: [] as string[] }));
vi.mock('./auth-analytics', () => ({
  reportAuthEvent: (name: string, meta: Record<string, string> = {}) => events.list.push(meta.method ? `${name}:${meta.method}` : name),
  identifyUser: () => undefined,
}));

const checklist = { learnBasics: null, inviteTeam: null, joinCommunity: null, checkoutAiAgents: null, askAiForHelp: null, downloadApp: null, personalizePlatform: null, dismissed: null };

function userRecord(overrides: Record<string, unknown> = {}) {
  return {
    __typename: 'User',
    id: 'u1',
    email: 'ann@example.com',
    language: null,
    theme: null,
    settings: [],
    firstname: 'Ann',
    lastname: 'Lee',
    role: null,
    profileImg: null,
    logged: true,
    login: 'email',
    createdAt: null,
    deviceId: null,
    onboardingChecklist: checklist,
    ...overrides,
  };
}

function teamRecord(url: string | null) {
  return {
    __typename: 'Team',
    id: 't1',
    logo: null,
    url,
    name: 'Acme',
    storage: 0,
    ambientAnswers: null,
    brainMention: null,
    reportsAi: null,
    meetingAssistant: null,
    onboarding: null,
    users: [],
    createdAt: null,
  };
}

function start(user: Record<string, unknown>, teamUrl: string | null, getPushToken: () => Promise<string | null> = async () => null) {
  const { client, sent } = recordingClient(({ name }: SentOperation) => {
    if (name === 'GetUser') return { data: { getUser: user } };
    if (name === 'GetTeam') return { data: { getTeam: teamRecord(teamUrl) } };
    return { data: { setIdbrowser: true } };
  });
  const wrapper = ({ children }: { children: ReactNode }) => <ApolloProvider client={client}>{children}</ApolloProvider>;
  const hook = renderHook(() => useInitializeUser({ getPushToken }), { wrapper });
  return { ...hook, sent };
}

describe('useInitializeUser', () => {
  beforeAll(() => initTranslations());
  beforeEach(() => {
    setSignedIn(true);
    resetInitializeUserForTests();
    window.history.replaceState(null, '', '/overview');
  });
  afterEach(async () => {
    cleanup();
    clearCookies();
    page.loaded = [];
    page.developmentHost = false;
    events.list = [];
    localStorage.clear();
    await i18n.changeLanguage('en');
  });

  it.each([
    [[{ id: 's1', name: 'darkmode', active: true }], 'dark', 'true'],
    [[{ id: 's1', name: 'darkmode', active: false }], 'light', 'false'],
    [[], 'light', 'false'],
  ])('settings %j give the theme %s and store %s', async (settings, theme, stored) => {
    document.documentElement.setAttribute('data-theme', theme === 'dark' ? 'light' : 'dark');
    start(userRecord({ settings }), 'acme');
    await waitFor(() => expect(localStorage.getItem('darkmode')).toBe(stored));
    expect(document.documentElement.getAttribute('data-theme')).toBe(theme);
  });

  it("switches to the user's language", async () => {
    start(userRecord({ language: 'de' }), 'acme');
    await waitFor(() => expect(i18n.language).toBe('de'));
  });

  it.each([
    [false, '/overview', 'acme', ['https://acme.quorvane.test/']],
    [true, '/overview', 'acme', []],
    [false, '/meetingroom/r1', 'acme', []],
  ])('development host %s on %s with team %s loads %j', async (developmentHost, path, url, expected) => {
    page.developmentHost = developmentHost;
    window.history.replaceState(null, '', path);
    const { sent } = start(userRecord(), url);
    await waitFor(() => expect(sent.map((s) => s.name)).toContain('GetTeam'));
    await waitFor(() => expect(events.list.length).toBeGreaterThan(0));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(page.loaded).toEqual(expected);
  });

  it('a user already on the team host stays', async () => {
    page.teamHostOf = () => window.location.host;
    const { sent } = start(userRecord(), 'acme');
    await waitFor(() => expect(sent.map((s) => s.name)).toContain('GetTeam'));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(page.loaded).toEqual([]);
    page.teamHostOf = (url) => `${url ?? 'app'}.quorvane.test`;
  });

  it.each([
    [{ logged: false, login: 'google' }, ['userCreated:google', 'userConfirmed', 'auth_signup_completed']],
    [{ logged: false, login: 'email' }, ['userCreated', 'userConfirmed', 'auth_signup_completed']],
    [{ logged: true }, ['auth_login_successful']],
  ])('user %j reports %j once per page load', async (overrides, expected) => {
    const first = start(userRecord(overrides), 'acme');
    await waitFor(() => expect(events.list).toEqual(expected));
    first.unmount();
    start(userRecord(overrides), 'acme');
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(events.list).toEqual(expected);
  });

  it('registers the push token when there is one, and not otherwise', async () => {
    const withToken = start(userRecord(), 'acme', async () => 'push-123');
    await waitFor(() => expect(withToken.sent).toContainEqual({ name: 'SetIdbrowser', variables: { token: 'push-123' } }));
    await waitFor(() => expect(events.list).toContain('user_device_token_updated'));
    withToken.unmount();
    resetInitializeUserForTests();
    const without = start(userRecord(), 'acme');
    await waitFor(() => expect(without.sent.map((s) => s.name)).toContain('GetTeam'));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(without.sent.map((s) => s.name)).not.toContain('SetIdbrowser');
  });

  it('a failing push token is logged, not thrown', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    start(userRecord(), 'acme', () => Promise.reject(new Error('denied')));
    await waitFor(() => expect(logged).toHaveBeenCalledWith('Error fetching browser token: ', expect.any(Error)));
    logged.mockRestore();
  });
});
