import { ApolloClient, ApolloProvider } from '@apollo/client';
import { GraphQLWsLink } from '@apollo/client/link/subscriptions';
import { act, cleanup, render } from '@testing-library/react';
import { createClient } from 'graphql-ws';
import { useEffect } from 'react';
import { MemoryRouter, useLocation, useNavigate, type NavigateFunction } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import {
  GET_MEETINGROOMS,
  GET_MESSAGES,
  GET_NOTIFICATIONS,
  GET_PRIVATS,
  GET_PROJECTS,
  GET_TASKS_CHAT,
  GET_TEAM,
  GET_USER,
  GET_USERS,
} from 'src/js/queries';
import { sound } from 'src/js/sounds';
import { dispatchToast } from 'src/tessel/providers/toast-events';
import type { Rec } from 'src/utils/cache-utils/cache-access';
import { message, newCache, privat, space, write } from 'src/utils/cache-utils/test-fixtures';
import { setNotificationFavicon } from 'src/utils/helpers/notification-favicon';
import { clearCookies, setSignedIn } from 'src/test-support';
import { useSubscriptions } from './use-subscriptions';
import { FakeSocket } from './use-subscriptions.fake-socket';
import { pageEffects } from './use-subscriptions-handlers';
import { FIRST_UNREAD_COUNT_DELAY_MS, UNREAD_RECOUNT_DELAY_MS } from './use-subscriptions-recount';

vi.mock('src/js/sounds', () => ({ sound: vi.fn() }));
vi.mock('src/utils/helpers/notification-favicon', () => ({ setNotificationFavicon: vi.fn() }));
vi.mock('src/tessel/providers/toast-events', () => ({ dispatchToast: vi.fn() }));

const P_PERSONAL = 'aaaaaaaaaaaaaaaaaaaaaaa1';
const P_TEAM = 'aaaaaaaaaaaaaaaaaaaaaaa2';
const P_OTHER = 'aaaaaaaaaaaaaaaaaaaaaaa3';

const user = (id: string, firstname: string | null, lastname: string | null) => ({
  __typename: 'User',
  id,
  firstname,
  lastname,
  profileImg: null,
  email: `${id}@x.y`,
  isAuth: true,
});

function team(id: string, members: string[]) {
  return {
    __typename: 'Team',
    id,
    logo: '',
    url: `team-${id}`,
    name: id,
    storage: 0,
    ambientAnswers: false,
    brainMention: false,
    reportsAi: false,
    meetingAssistant: false,
    onboarding: null,
    users: members.map((m) => ({ __typename: 'User', id: m })),
    createdAt: '2024-01-01T00:00:00.000Z',
  };
}

function seedCache(withTeam = true) {
  const cache = newCache();
  cache.writeQuery({
    query: GET_USER,
    data: {
      getUser: {
        ...user('u1', 'Ann', 'Lee'),
        language: 'en',
        theme: 'default',
        settings: [],
        role: null,
        logged: true,
        login: null,
        createdAt: null,
        deviceId: null,
        onboardingChecklist: null,
      },
    },
  });
  if (withTeam) cache.writeQuery({ query: GET_TEAM, data: { getTeam: team('t1', ['u1', 'u2']) } });
  write(cache, GET_USERS, 'getUsers', [user('u1', 'Ann', 'Lee'), user('u2', 'Bo', 'Ray'), user('u3', null, null)]);
  write(cache, GET_PRIVATS, 'getPrivats', [privat('c1'), privat('c2', { unread: 2 })]);
  write(cache, GET_PROJECTS, 'getProjects', [
    space(P_PERSONAL, { isPersonal: true, unread: 5, users: ['u1'] }),
    space(P_TEAM, { unread: 3, users: ['u1', 'u2'], position: 100 }),
    space(P_OTHER, { users: ['u1'], position: 200 }),
  ]);
  write(cache, GET_TASKS_CHAT, 'getTasksNew', []);
  write(cache, GET_MEETINGROOMS, 'getMeetingrooms', []);
  write(cache, GET_NOTIFICATIONS, 'getNotifications', [], { first: 20 });
  write(cache, GET_MESSAGES, 'getMessages', [], { privat: 'c1' });
  return cache;
}

const probe: { navigate: NavigateFunction; where: string } = { navigate: () => undefined, where: '' };

function Harness() {
  useSubscriptions();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  useEffect(() => {
    probe.navigate = navigate;
    probe.where = pathname;
  });
  return null;
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 30; i += 1) await Promise.resolve();
  });
}

async function mount(path = '/overview', withTeam = true) {
  const cache = seedCache(withTeam);
  const wsClient = createClient({ url: 'ws://live.test', webSocketImpl: FakeSocket, retryAttempts: 0 });
  const client = new ApolloClient({ cache, link: new GraphQLWsLink(wsClient) });
  render(
    <ApolloProvider client={client}>
      <MemoryRouter initialEntries={[path]}>
        <Harness />
      </MemoryRouter>
    </ApolloProvider>,
  );
  await settle();
  const socket = FakeSocket.current!;
  const deliver = async (operationName: string, field: string, record: Rec) => {
    await act(async () => {
      socket.push(operationName, { [field]: record });
    });
    await settle();
  };
  return { cache, client, socket, deliver, wsClient };
}

const blockBody = JSON.stringify([
  { id: 'b1', type: 'paragraph', content: [{ type: 'text', text: 'Hello ' }, { type: 'mention', props: { id: 'u1', label: 'Ann' } }] },
  { id: 'b2', type: 'paragraph', content: [{ type: 'link', href: 'https://x.y', content: [] }] },
]);

const unreadOf = (cache: ReturnType<typeof newCache>, id: string) =>
  cache.readQuery<Rec>({ query: GET_PRIVATS })!.getPrivats.find((p: Rec) => p.id === id).unread;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  setSignedIn(true);
  useDashboardStore.setState({ chatId: undefined, slidebar: undefined });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.clearAllMocks();
  vi.restoreAllMocks();
  clearCookies();
  FakeSocket.current = null;
});

describe('useSubscriptions', () => {
  it('opens the twelve subscriptions, the team and user ones with their ids', async () => {
    const { socket } = await mount();
    expect([...socket.subscriptions.keys()].sort()).toEqual(
      [
        'SubDoc',
        'SubEvent',
        'SubFile',
        'SubFolder',
        'SubGithubInstallation',
        'SubMessage',
        'SubPrivat',
        'SubProject',
        'SubReaction',
        'SubTask',
        'SubTeam',
        'SubUser',
      ].sort(),
    );
    expect(socket.subscriptions.get('SubTask')!.variables).toEqual({ team: 't1' });
    expect(socket.subscriptions.get('SubTeam')!.variables).toEqual({ user: 'u1' });
  });

  it('keeps the team subscriptions closed until the team is cached', async () => {
    const { socket, cache } = await mount('/overview', false);
    expect(socket.subscriptions.has('SubTask')).toBe(false);
    await act(async () => {
      cache.writeQuery({ query: GET_TEAM, data: { getTeam: team('t1', ['u1']) } });
    });
    await settle();
    expect(socket.subscriptions.get('SubTask')?.variables).toEqual({ team: 't1' });
  });

  it('announces another author’s new message once: sound, toast with Open, one unread', async () => {
    const { deliver, cache } = await mount();
    const m1 = { ...message('m1', { privat: 'c1', author: 'u2' }), body: blockBody };
    await deliver('SubMessage', 'subMessage', m1);
    await deliver('SubMessage', 'subMessage', m1);
    await deliver('SubMessage', 'subMessage', { ...m1, body: '"edited"' });

    expect(sound).toHaveBeenCalledTimes(1);
    expect(sound).toHaveBeenCalledWith('message');
    expect(dispatchToast).toHaveBeenCalledTimes(1);
    const toast = vi.mocked(dispatchToast).mock.calls[0][0];
    expect(toast).toMatchObject({ variant: 'info', title: 'Bo Ray: ', description: 'Hello @Ann\nhttps://x.y', duration: 50000 });
    expect(toast.action?.text).toBe('Open');
    toast.action!.onClick();
    expect(useDashboardStore.getState().chatId).toBe('c1');

    expect(unreadOf(cache, 'c1')).toBe(1);
    const list = cache.readQuery<Rec>({ query: GET_MESSAGES, variables: { privat: 'c1' } })!.getMessages;
    expect(list.map((m: Rec) => m.id)).toEqual(['m1']);
    expect(list[0].body).toBe('"edited"');
  });

  it.each([
    ['the user’s own message (another window)', { author: 'u1' }],
    ['an Activity line of another user', { author: 'u2', type: 'Activity' }],
  ])('updates the list but stays silent for %s', async (_name, seed) => {
    const { deliver, cache } = await mount();
    await deliver('SubMessage', 'subMessage', message('m1', { privat: 'c1', ...seed }));
    expect(sound).not.toHaveBeenCalled();
    expect(dispatchToast).not.toHaveBeenCalled();
    expect(unreadOf(cache, 'c1')).toBe(0);
    expect(cache.readQuery<Rec>({ query: GET_MESSAGES, variables: { privat: 'c1' } })!.getMessages).toHaveLength(1);
  });

  it('announces a message whose author has no name as the assistant', async () => {
    const { deliver } = await mount();
    await deliver('SubMessage', 'subMessage', message('m1', { privat: 'c1', author: 'u3' }));
    expect(vi.mocked(dispatchToast).mock.calls[0][0].title).toBe('Quorvane Zidud: ');
  });

  it('removes a message delivered with deletedAt without announcing it', async () => {
    const { deliver, cache } = await mount();
    await deliver('SubMessage', 'subMessage', message('m1', { privat: 'c1' }));
    await deliver('SubMessage', 'subMessage', { ...message('m1', { privat: 'c1' }), deletedAt: '2024-03-02T00:00:00.000Z' });
    expect(cache.readQuery<Rec>({ query: GET_MESSAGES, variables: { privat: 'c1' } })!.getMessages).toEqual([]);
    expect(sound).toHaveBeenCalledTimes(1);
  });

  it('recounts once for a burst of ten messages, 300 ms after the last', async () => {
    const { deliver } = await mount();
    for (let i = 0; i < 10; i += 1) {
      await deliver('SubMessage', 'subMessage', message(`m${i}`, { privat: 'c1', author: 'u2' }));
      await act(async () => vi.advanceTimersByTime(10));
    }
    expect(sound).toHaveBeenCalledTimes(10);
    await act(async () => vi.advanceTimersByTime(UNREAD_RECOUNT_DELAY_MS - 11));
    expect(setNotificationFavicon).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(setNotificationFavicon).toHaveBeenCalledTimes(1);
    // c1: 10, c2: 2, team space: 3; the personal space never counts.
    expect(setNotificationFavicon).toHaveBeenCalledWith(15);
  });

  it('counts first 2000 ms after mounting, from the cached lists', async () => {
    await mount();
    await act(async () => vi.advanceTimersByTime(FIRST_UNREAD_COUNT_DELAY_MS - 1));
    expect(setNotificationFavicon).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(setNotificationFavicon).toHaveBeenCalledWith(5);
  });

  it.each([
    ['the chat route opened after the subscriptions', (go: NavigateFunction) => go('/chats/c2'), 3],
    ['the side-panel chat', () => useDashboardStore.getState().setChat('c2'), 3],
    ['nothing open', () => undefined, 5],
  ])('leaves out the chat the user is looking at when the recount fires: %s', async (_name, open, expected) => {
    const { deliver } = await mount('/overview');
    await act(async () => {
      open(probe.navigate);
    });
    await deliver('SubPrivat', 'subPrivat', privat('c9'));
    await act(async () => vi.advanceTimersByTime(UNREAD_RECOUNT_DELAY_MS));
    expect(setNotificationFavicon).toHaveBeenLastCalledWith(expected);
  });

  it('skips a conversation without a name', async () => {
    const { deliver, cache } = await mount();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await deliver('SubPrivat', 'subPrivat', { ...privat('c9'), name: null });
    expect(warn).toHaveBeenCalledWith('[SUB_PRIVAT] Received malformed data, skipping cache update:', expect.anything());
    expect(cache.readQuery<Rec>({ query: GET_PRIVATS })!.getPrivats.map((p: Rec) => p.id)).toEqual(['c1', 'c2']);
  });

  it('moves a user removed from the space on screen to their first other space, keeping the category', async () => {
    const { deliver } = await mount(`/${P_OTHER}/tasks/x1`);
    await deliver('SubProject', 'subProject', space(P_OTHER, { users: ['u2'] }));
    expect(probe.where).toBe(`/${P_TEAM}/tasks`);
  });

  it('leaves the route alone when the user still belongs to the space', async () => {
    const { deliver } = await mount(`/${P_OTHER}/tasks`);
    await deliver('SubProject', 'subProject', { ...space(P_OTHER, { users: ['u1', 'u2'] }), name: 'Renamed' });
    expect(probe.where).toBe(`/${P_OTHER}/tasks`);
  });

  it.each([
    ['another team listing the user leaves the page alone', team('t2', ['u1']), undefined],
    ['another team without the user leaves the page alone', team('t2', ['u9']), undefined],
    ['the current team still listing the user leaves the page alone', team('t1', ['u1', 'u9']), undefined],
    ['the current team without the user moves them', team('t1', ['u9']), 'http://localhost:3000/overview'],
    ['the current team deleted moves them', { ...team('t1', ['u1']), deletedAt: '2026-12-18T00:00:00.000Z' }, 'http://localhost:3000/overview'],
  ])('team delivery: %s', async (_name, record, address) => {
    const load = vi.spyOn(pageEffects, 'loadPage').mockImplementation(() => undefined);
    const { deliver } = await mount();
    await deliver('SubTeam', 'subTeam', record);
    if (address) expect(load).toHaveBeenCalledWith(address);
    else expect(load).not.toHaveBeenCalled();
  });

  it('another team listing the user does not become the team on screen', async () => {
    const { cache, deliver } = await mount();
    await deliver('SubTeam', 'subTeam', { ...team('t2', ['u1']), name: 'Other' });
    expect(cache.readQuery<Rec>({ query: GET_TEAM })!.getTeam.id).toBe('t1');
  });

  it('closes every subscription when the frame unmounts', async () => {
    const { socket } = await mount();
    cleanup();
    await settle();
    await act(async () => vi.advanceTimersByTime(10));
    await settle();
    expect(socket.subscriptions.size).toBe(0);
  });
});
