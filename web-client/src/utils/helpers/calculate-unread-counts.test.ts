import { afterEach, describe, expect, it, vi } from 'vitest';
import { GET_MEETINGROOMS, GET_NOTIFICATIONS, GET_PRIVATS, GET_PROJECTS, GET_TASKS_CHAT } from 'src/js/queries';
import { chatTask, meetingroom, newCache, privat, space, write } from 'src/utils/cache-utils/test-fixtures';
import { recountUnreadNow, setRecountTarget } from 'src/hooks/use-subscriptions-recount';
import { calculateUnreadCounts } from './calculate-unread-counts';

afterEach(() => vi.restoreAllMocks());

const notification = (id: string, read: boolean) => ({
  __typename: 'Notification',
  id,
  type: 'task',
  description: '',
  read,
  marked: false,
  author: null,
  project: null,
  privat: null,
  task: null,
  meetingroom: null,
  file: null,
  doc: null,
  event: null,
  createdAt: '2024-01-01T00:00:00.000Z',
});

type Lists = Partial<Record<'privats' | 'spaces' | 'tasks' | 'rooms' | 'notifications', boolean>>;

function seeded(lists: Lists = { privats: true, spaces: true, tasks: true, rooms: true, notifications: true }) {
  const cache = newCache();
  if (lists.privats) write(cache, GET_PRIVATS, 'getPrivats', [privat('c1', { unread: 1 }), privat('c2', { unread: 2 })]);
  if (lists.spaces) write(cache, GET_PROJECTS, 'getProjects', [space('p1', { unread: 4 }), space('me', { unread: 50, isPersonal: true })]);
  if (lists.tasks) write(cache, GET_TASKS_CHAT, 'getTasksNew', [chatTask('t1', { unread: 8 })]);
  if (lists.rooms) write(cache, GET_MEETINGROOMS, 'getMeetingrooms', [meetingroom('m1', { unread: 16 })]);
  if (lists.notifications) {
    write(cache, GET_NOTIFICATIONS, 'getNotifications', [notification('n1', false), notification('n2', true), notification('n3', false)], {
      first: 20,
    });
  }
  return cache;
}

describe('calculateUnreadCounts', () => {
  it.each([
    ['everything but the personal space', undefined, 33],
    ['without the open conversation', 'c2', 31],
    ['without the open task chat', 't1', 25],
    ['without the open meeting room', 'm1', 17],
    ['without several open chats', ['c1', 'p1'], 28],
  ])('%s', (_name, active, expected) => {
    expect(calculateUnreadCounts(seeded(), active as string | string[] | undefined)).toBe(expected);
  });

  it('sums the lists that are cached when another one never loaded', () => {
    const debug = vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    expect(calculateUnreadCounts(seeded({ privats: true, rooms: true }))).toBe(19);
    expect(calculateUnreadCounts(seeded({ notifications: true }))).toBe(2);
    expect(debug).toHaveBeenCalled();
  });

  const all = { privats: true, spaces: true, tasks: true, rooms: true, notifications: true };
  it.each<[string, Lists, number | null]>([
    ['all lists present', all, 33],
    ['the conversations missing', { ...all, privats: false }, 30],
    ['the spaces missing', { ...all, spaces: false }, 29],
    ['the task chats missing', { ...all, tasks: false }, 25],
    ['the meeting rooms missing', { ...all, rooms: false }, 17],
    ['the notifications missing', { ...all, notifications: false }, 31],
    ['every list missing', {}, null],
  ])('with %s', (_name, lists, expected) => {
    const debug = vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    expect(calculateUnreadCounts(seeded(lists))).toBe(expected);
    if (expected === null) expect(debug).toHaveBeenCalledWith('Cache not ready for unread count calculation');
  });

  it('leaves the shown total alone while nothing is cached, instead of reporting nothing unread', () => {
    vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    const published: number[] = [];
    const cache = newCache();
    setRecountTarget({ client: cache, activeChatIds: () => [], publish: (n) => published.push(n) });
    try {
      recountUnreadNow();
      expect(published).toEqual([]);
      write(cache, GET_PRIVATS, 'getPrivats', [privat('c1', { unread: 3 })]);
      recountUnreadNow();
      expect(published).toEqual([3]);
      cache.reset();
      recountUnreadNow();
      expect(published).toEqual([3]);
    } finally {
      setRecountTarget(null);
    }
  });

  it('hides soft-deleted spaces', () => {
    const cache = seeded();
    cache.modify({ id: 'Project:p1', fields: { deletedAt: () => '2024-01-01T00:00:00.000Z' } });
    expect(calculateUnreadCounts(cache)).toBe(29);
  });
});
