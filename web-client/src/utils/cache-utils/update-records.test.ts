import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  GET_AI_CONVERSATIONS,
  GET_AI_MESSAGES,
  GET_EVENTS,
  GET_EVENTS_TASKS,
  GET_PRIVATS,
  GET_TAGS,
  GET_TEAM,
  GET_TEAMS,
  GET_USERS,
  GET_VIDEOCALLS,
} from 'src/js/queries';
import type { Rec } from './cache-access';
import { ids, newCache, privat, task, write } from './test-fixtures';
import {
  updateEventCache,
  updateMessageAICache,
  updatePrivatCache,
  updateTagCache,
  updateTeamCache,
  updateUserCache,
  updateVideocallCache,
} from './update-utils';

afterEach(() => vi.restoreAllMocks());

function call(id: string, users: string[], finishedAt: string | null = null): Rec {
  return {
    __typename: 'Videocall',
    id,
    name: 'Call',
    createdAt: '2024-01-01T00:00:00.000Z',
    updatedAt: '2024-01-01T00:00:00.000Z',
    finishedAt,
    ambientAnswers: false,
    generateReport: false,
    shouldRecord: false,
    recordingStartedAt: null,
    meetingroom: null,
    project: null,
    task: null,
    privat: null,
    meeting: null,
    attendee: null,
    users: users.map((u) => ({ __typename: 'User', id: u })),
  };
}

describe('updateVideocallCache', () => {
  it.each([
    ['the last participant left', call('v1', [])],
    ['the call finished', call('v1', ['u1'], '2024-01-01T01:00:00.000Z')],
  ])('takes the call off the list when %s', (_name, record) => {
    const cache = newCache();
    write(cache, GET_VIDEOCALLS, 'getVideocalls', [call('v1', ['u1', 'u2']), call('v2', ['u3'])]);
    updateVideocallCache(cache, record);
    expect(ids(cache, GET_VIDEOCALLS, 'getVideocalls')).toEqual(['v2']);
    expect(cache.extract()['Videocall:v1']).toBeUndefined();
  });

  it('puts a new call first and keeps a running one in place', () => {
    const cache = newCache();
    write(cache, GET_VIDEOCALLS, 'getVideocalls', [call('v1', ['u1'])]);
    updateVideocallCache(cache, call('v2', ['u2']));
    updateVideocallCache(cache, call('v1', ['u1', 'u3']));
    expect(ids(cache, GET_VIDEOCALLS, 'getVideocalls')).toEqual(['v2', 'v1']);
  });
});

function team(id: string, members?: string[], invited?: string[]): Rec {
  return {
    __typename: 'Team',
    id,
    logo: '',
    url: id,
    name: `Team ${id}`,
    storage: 0,
    ambientAnswers: false,
    brainMention: false,
    reportsAi: false,
    meetingAssistant: false,
    onboarding: null,
    createdAt: '2024-01-01T00:00:00.000Z',
    ...(members ? { users: members.map((u) => ({ __typename: 'User', id: u })) } : {}),
    ...(invited ? { invited: invited.map((u) => ({ __typename: 'User', id: u })) } : {}),
  };
}

describe('updateTeamCache', () => {
  it.each([
    ['an active member keeps the team listed', team('t2', ['u1']), ['t1', 't2'], 't2'],
    ['an invited member is listed but not switched to', team('t2', ['u9'], ['u1']), ['t1', 't2'], 't1'],
    ['a removed user loses the team', team('t2', ['u9']), ['t1'], 't1'],
    ['membership unknown changes no list', { ...team('t2'), name: 'Renamed' }, ['t1', 't2'], 't1'],
  ] as const)('%s', (_name, record, expectedTeams, currentTeam) => {
    const cache = newCache();
    write(cache, GET_TEAMS, 'getTeams', [team('t1', ['u1']), team('t2', ['u1'])]);
    cache.writeQuery({ query: GET_TEAM, data: { getTeam: team('t1', ['u1']) } });
    updateTeamCache(cache, record, 'u1');
    expect(ids(cache, GET_TEAMS, 'getTeams')).toEqual(expectedTeams);
    expect(cache.readQuery<Rec>({ query: GET_TEAM })!.getTeam.id).toBe(currentTeam);
  });

  it('appends a team the user just joined', () => {
    const cache = newCache();
    write(cache, GET_TEAMS, 'getTeams', [team('t1', ['u1'])]);
    updateTeamCache(cache, team('t3', ['u1']), 'u1');
    expect(ids(cache, GET_TEAMS, 'getTeams')).toEqual(['t1', 't3']);
  });
});

describe('updateUserCache', () => {
  const user = (id: string) => ({ __typename: 'User', id, firstname: id, lastname: 'L', profileImg: null, email: `${id}@x.y`, isAuth: true });

  it('puts a new user first in the team list and never into a space member list', () => {
    const cache = newCache();
    write(cache, GET_USERS, 'getUsers', [user('u1')]);
    write(cache, GET_USERS, 'getUsers', [user('u1')], { project: 'p1' });
    updateUserCache(cache, user('u2'));
    expect(ids(cache, GET_USERS, 'getUsers')).toEqual(['u2', 'u1']);
    expect(ids(cache, GET_USERS, 'getUsers', { project: 'p1' })).toEqual(['u1']);
  });
});

describe('updatePrivatCache', () => {
  it('puts a new conversation first', () => {
    const cache = newCache();
    write(cache, GET_PRIVATS, 'getPrivats', [privat('c1')]);
    updatePrivatCache(cache, privat('c2'));
    expect(ids(cache, GET_PRIVATS, 'getPrivats')).toEqual(['c2', 'c1']);
  });

  it('refuses a conversation without id', () => {
    const cache = newCache();
    write(cache, GET_PRIVATS, 'getPrivats', [privat('c1')]);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    updatePrivatCache(cache, { name: 'Nameless' });
    expect(warn).toHaveBeenCalled();
    expect(ids(cache, GET_PRIVATS, 'getPrivats')).toEqual(['c1']);
  });
});

describe('updateTagCache', () => {
  const tag = (id: string, name = id) => ({ __typename: 'Tag', id, name, color: '#EEEBFF', isSprint: false, deletedAt: null });

  it('renames a listed tag and never adds one', () => {
    const cache = newCache();
    write(cache, GET_TAGS, 'getTags', [tag('g1')], { project: 'p1' });
    updateTagCache(cache, tag('g1', 'Renamed'));
    updateTagCache(cache, tag('g2'));
    expect(cache.readQuery<Rec>({ query: GET_TAGS, variables: { project: 'p1' } })!.getTags).toEqual([tag('g1', 'Renamed')]);
  });
});

describe('updateEventCache', () => {
  const row = (location: string, title: string) => ({
    __typename: 'EventCalendar',
    title,
    description: null,
    start: null,
    end: null,
    location,
    calendar: 'tasks',
    project: null,
  });

  it('replaces a task’s deadline row or appends one', () => {
    const cache = newCache();
    write(cache, GET_EVENTS_TASKS, 'getEventsTasks', [row('t1', 'Old'), row('t2', 'Other')]);
    updateEventCache(cache, { ...task('t1', { name: 'New', deadline: '2024-06-01T09:00:00.000Z' }) });
    updateEventCache(cache, { ...task('t3', { name: 'Third' }) });
    const rows = cache.readQuery<Rec>({ query: GET_EVENTS_TASKS })!.getEventsTasks;
    expect(rows.map((r: Rec) => [r.location, r.title, r.start])).toEqual([
      ['t1', 'New', '2024-06-01T09:00:00.000Z'],
      ['t2', 'Other', null],
      ['t3', 'Third', null],
    ]);
    expect(rows[0].project).toEqual({ __typename: 'Project', id: 'p1' });
  });

  it('puts a new event first', () => {
    const cache = newCache();
    const event = (id: string) => ({
      __typename: 'Event',
      id,
      title: id,
      description: '',
      startDate: '2024-06-01T09:00:00.000Z',
      endDate: '2024-06-01T10:00:00.000Z',
      type: 'Event',
      recurring: '',
      meet: null,
      author: null,
      usersInvited: [],
      usersAccepted: [],
      usersRejected: [],
      deletedAt: null,
    });
    write(cache, GET_EVENTS, 'getEvents', [event('e1')]);
    updateEventCache(cache, event('e2'));
    updateEventCache(cache, { ...event('e1'), title: 'Moved' });
    expect(ids(cache, GET_EVENTS, 'getEvents')).toEqual(['e2', 'e1']);
    updateEventCache(cache, { id: 'e2', deletedAt: '2024-06-02T00:00:00.000Z' });
    expect(ids(cache, GET_EVENTS, 'getEvents')).toEqual(['e1']);
  });
});

describe('updateMessageAICache', () => {
  it('puts the message first in its conversation and moves the conversation’s last message', () => {
    const cache = newCache();
    const aiMessage = (id: string, createdAt: string) => ({
      __typename: 'MessageAI',
      id,
      body: 'b',
      type: 'ai',
      createdAt,
      spaceId: null,
      category: null,
      itemId: null,
      action: null,
    });
    write(cache, GET_AI_MESSAGES, 'getAiMessages', [aiMessage('a1', '2024-01-01T00:00:00.000Z')], { aiconversation: 'k1' });
    write(cache, GET_AI_MESSAGES, 'getAiMessages', [], { aiconversation: 'k2' });
    write(cache, GET_AI_CONVERSATIONS, 'getAiConversations', [
      { __typename: 'ConversationAi', id: 'k1', name: null, type: 'basic', createdAt: '2024-01-01T00:00:00.000Z', lastMessage: null },
    ]);
    updateMessageAICache(cache, aiMessage('a2', '2024-02-01T00:00:00.000Z'), 'k1');
    updateMessageAICache(cache, aiMessage('a2', '2024-02-01T00:00:00.000Z'), 'k1');
    expect(ids(cache, GET_AI_MESSAGES, 'getAiMessages', { aiconversation: 'k1' })).toEqual(['a2', 'a1']);
    expect(ids(cache, GET_AI_MESSAGES, 'getAiMessages', { aiconversation: 'k2' })).toEqual([]);
    expect(cache.readQuery<Rec>({ query: GET_AI_CONVERSATIONS })!.getAiConversations[0].lastMessage).toBe('2024-02-01T00:00:00.000Z');
  });
});
