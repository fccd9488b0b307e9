import { afterEach, describe, expect, it, vi } from 'vitest';
import { GET_MEETINGROOMS, GET_NOTIFICATIONS, GET_PRIVATS, GET_PROJECTS, GET_TASKS_CHAT } from 'src/js/queries';
import { chatTask, meetingroom, newCache, privat, space, write } from 'src/utils/cache-utils/test-fixtures';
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

  it('is 0 before any list is cached', () => {
    const debug = vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    expect(calculateUnreadCounts(newCache())).toBe(0);
    expect(debug).toHaveBeenCalledWith('Cache not ready for unread count calculation');
  });

  it('hides soft-deleted spaces', () => {
    const cache = seeded();
    cache.modify({ id: 'Project:p1', fields: { deletedAt: () => '2024-01-01T00:00:00.000Z' } });
    expect(calculateUnreadCounts(cache)).toBe(29);
  });
});
