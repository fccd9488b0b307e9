import { gql } from '@apollo/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { GET_MESSAGES, GET_PRIVATS, GET_PROJECTS, GET_TASKS, GET_TASKS_CHAT, MESSAGE_SELECTION } from 'src/js/queries';
import type { Rec } from './cache-access';
import { removeReactionCache } from './delete-utils';
import { chatTask, ids, message, newCache, privat, space, task, write } from './test-fixtures';
import { updateLastViewedCache, updateMessageCache, updateReactionCache } from './update-utils';

afterEach(() => vi.restoreAllMocks());

const messageFragment = gql(`fragment TestMessage on Message { ${MESSAGE_SELECTION} }`);

/** What a delivery does first: the record cache stores the message before any helper runs. */
function deliver(cache: ReturnType<typeof newCache>, record: Rec): void {
  cache.writeFragment({ id: `Message:${record.id}`, fragment: messageFragment, data: record });
}

function privatChat(cache: ReturnType<typeof newCache>): Rec {
  const stored = cache.readQuery<Rec>({ query: GET_PRIVATS })!.getPrivats[0];
  return { unread: stored.unread, lastMessage: stored.lastMessage };
}

describe('updateMessageCache', () => {
  it('lists a message delivered twice (answer and subscription) once and counts it once', () => {
    const cache = newCache();
    write(cache, GET_PRIVATS, 'getPrivats', [privat('c1')]);
    write(cache, GET_MESSAGES, 'getMessages', [message('m0', { privat: 'c1', createdAt: '2024-03-01T09:00:00.000Z' })], { privat: 'c1' });
    const m1 = message('m1', { privat: 'c1' });
    deliver(cache, m1);
    updateMessageCache(cache, m1, null, 'u1', { isNew: true });
    updateMessageCache(cache, m1, null, 'u1', { isNew: false });
    expect(ids(cache, GET_MESSAGES, 'getMessages', { privat: 'c1' })).toEqual(['m1', 'm0']);
    expect(privatChat(cache)).toEqual({ unread: 1, lastMessage: m1.createdAt });
  });

  type Case = [string, Rec, string | null, boolean, { unread: number; lastMessage: string | null }];
  const at = '2024-03-01T10:00:00.000Z';
  const cases: Case[] = [
    ['a new message of someone else', message('m1', { privat: 'c1' }), 'u1', true, { unread: 1, lastMessage: at }],
    ['the user’s own message', message('m1', { privat: 'c1', author: 'u1' }), 'u1', true, { unread: 0, lastMessage: at }],
    ['no current user given', message('m1', { privat: 'c1' }), null, true, { unread: 0, lastMessage: at }],
    ['an Activity line', message('m1', { privat: 'c1', type: 'Activity' }), 'u1', true, { unread: 0, lastMessage: null }],
    ['a call line', message('m1', { privat: 'c1', type: 'videoactivity' }), 'u1', true, { unread: 0, lastMessage: null }],
    ['an edit of a known message', message('m1', { privat: 'c1' }), 'u1', false, { unread: 0, lastMessage: null }],
  ];

  it.each(cases)('%s', (_name, record, me, isNew, expected) => {
    const cache = newCache();
    write(cache, GET_PRIVATS, 'getPrivats', [privat('c1')]);
    write(cache, GET_MESSAGES, 'getMessages', [], { privat: 'c1' });
    deliver(cache, record);
    updateMessageCache(cache, record, undefined, me, { isNew });
    expect(ids(cache, GET_MESSAGES, 'getMessages', { privat: 'c1' })).toEqual(['m1']);
    expect(privatChat(cache)).toEqual(expected);
  });

  it('never moves a chat’s last message back to an older message', () => {
    const cache = newCache();
    write(cache, GET_PRIVATS, 'getPrivats', [privat('c1', { lastMessage: '2024-03-02T00:00:00.000Z' })]);
    const late = message('m1', { privat: 'c1', createdAt: '2024-03-01T00:00:00.000Z' });
    deliver(cache, late);
    updateMessageCache(cache, late, undefined, 'u1');
    expect(privatChat(cache)).toEqual({ unread: 1, lastMessage: '2024-03-02T00:00:00.000Z' });
  });

  it('files a message under the given scope before its own chat fields', () => {
    const cache = newCache();
    write(cache, GET_MESSAGES, 'getMessages', [], { project: 'p1' });
    write(cache, GET_MESSAGES, 'getMessages', [], { privat: 'c1' });
    const record = message('m1', { project: 'p1' });
    deliver(cache, record);
    updateMessageCache(cache, record, { privat: 'c1' });
    expect(ids(cache, GET_MESSAGES, 'getMessages', { privat: 'c1' })).toEqual(['m1']);
    expect(ids(cache, GET_MESSAGES, 'getMessages', { project: 'p1' })).toEqual([]);
  });

  it('adds a reply to its parent’s replies once', () => {
    const cache = newCache();
    write(cache, GET_MESSAGES, 'getMessages', [message('m0', { project: 'p1' })], { project: 'p1' });
    const reply = message('m1', { project: 'p1', parent: 'm0', createdAt: '2024-03-01T11:00:00.000Z' });
    deliver(cache, reply);
    updateMessageCache(cache, reply, undefined, 'u1');
    updateMessageCache(cache, reply, undefined, 'u1', { isNew: false });
    const parent = cache.readQuery<Rec>({ query: GET_MESSAGES, variables: { project: 'p1' } })!.getMessages.find((m: Rec) => m.id === 'm0');
    expect(parent.replies).toEqual([{ __typename: 'Message', id: 'm1', createdAt: '2024-03-01T11:00:00.000Z' }]);
  });

  it('removes a message carrying deletedAt from its lists and its parent’s replies', () => {
    const cache = newCache();
    write(cache, GET_MESSAGES, 'getMessages', [message('m0', { project: 'p1' })], { project: 'p1' });
    const reply = message('m1', { project: 'p1', parent: 'm0' });
    deliver(cache, reply);
    updateMessageCache(cache, reply, undefined, 'u1');
    updateMessageCache(cache, { ...reply, deletedAt: '2024-03-02T00:00:00.000Z' }, undefined, 'u1');
    expect(ids(cache, GET_MESSAGES, 'getMessages', { project: 'p1' })).toEqual(['m0']);
    expect((cache.extract()['Message:m0'] as Rec).replies).toEqual([]);
    expect(cache.extract()['Message:m1']).toBeUndefined();
  });

  it('raises the space chat’s unread and leaves the personal space as the server keeps it', () => {
    const cache = newCache();
    write(cache, GET_PROJECTS, 'getProjects', [space('p1')]);
    const record = message('m1', { project: 'p1' });
    deliver(cache, record);
    updateMessageCache(cache, record, undefined, 'u1');
    expect(cache.readQuery<Rec>({ query: GET_PROJECTS })!.getProjects[0]).toMatchObject({ unread: 1, lastMessage: record.createdAt });
  });

  it('lets a task chat that receives its first message join the chat-task list, readable as the list selects it', () => {
    const cache = newCache();
    write(cache, GET_TASKS_CHAT, 'getTasksNew', [chatTask('t0')]);
    write(cache, GET_TASKS, 'getTasksNew', [task('t1')], { project: 'p1' });
    const first = message('m1', { task: 't1' });
    deliver(cache, first);
    updateMessageCache(cache, first, undefined, 'u1', { isNew: true });
    const chats = cache.readQuery<Rec>({ query: GET_TASKS_CHAT })!.getTasksNew;
    expect(chats.map((t: Rec) => t.id)).toEqual(['t1', 't0']);
    expect(chats[0]).toMatchObject({ unread: 1, lastMessage: first.createdAt, stateProject: { icon: 100 } });
    // The board still reads the task whole.
    expect(ids(cache, GET_TASKS, 'getTasksNew', { project: 'p1' })).toEqual(['t1']);
  });

  it('lets a task the cache has never seen join the chat-task list from the message alone', () => {
    const cache = newCache();
    write(cache, GET_TASKS_CHAT, 'getTasksNew', []);
    const first = message('m1', { task: 't5' });
    deliver(cache, first);
    updateMessageCache(cache, first, undefined, 'u1');
    expect(cache.readQuery<Rec>({ query: GET_TASKS_CHAT })!.getTasksNew).toEqual([
      expect.objectContaining({ id: 't5', name: 'Task t5', unread: 1, lastMessage: first.createdAt, stateProject: null }),
    ]);
  });

  it('does not list a task chat for an Activity line', () => {
    const cache = newCache();
    write(cache, GET_TASKS_CHAT, 'getTasksNew', []);
    const line = message('m1', { task: 't5', type: 'Activity' });
    deliver(cache, line);
    updateMessageCache(cache, line, undefined, 'u1');
    expect(ids(cache, GET_TASKS_CHAT, 'getTasksNew')).toEqual([]);
  });
});

describe('updateLastViewedCache', () => {
  it('marks the first given chat read now', () => {
    const cache = newCache();
    write(cache, GET_PRIVATS, 'getPrivats', [privat('c1', { unread: 4 })]);
    const before = Date.now();
    updateLastViewedCache(cache, { privat: 'c1' });
    const stored = cache.readQuery<Rec>({ query: GET_PRIVATS })!.getPrivats[0];
    expect(stored.unread).toBe(0);
    expect(Date.parse(stored.updated)).toBeGreaterThanOrEqual(before - 1);
  });
});

describe('reactions', () => {
  const reaction = (id: string, messageId = 'm1') => ({
    __typename: 'Reaction',
    id,
    emoji: '👍',
    createdAt: '2024-03-01T10:00:00.000Z',
    user: { __typename: 'User', id: 'u2' },
    message: { __typename: 'Message', id: messageId },
    deletedAt: null,
  });

  function withMessage() {
    const cache = newCache();
    write(cache, GET_MESSAGES, 'getMessages', [message('m1', { privat: 'c1' })], { privat: 'c1' });
    return cache;
  }
  const reactionIds = (cache: ReturnType<typeof newCache>) =>
    cache.readQuery<Rec>({ query: GET_MESSAGES, variables: { privat: 'c1' } })!.getMessages[0].reactions.map((r: Rec) => r.id);

  it('adds a reaction to its message once', () => {
    const cache = withMessage();
    updateReactionCache(cache, reaction('r1'));
    updateReactionCache(cache, reaction('r1'));
    expect(reactionIds(cache)).toEqual(['r1']);
  });

  it('removes a reaction delivered with deletedAt', () => {
    const cache = withMessage();
    updateReactionCache(cache, reaction('r1'));
    updateReactionCache(cache, reaction('r2'));
    updateReactionCache(cache, { ...reaction('r1'), deletedAt: '2024-03-02T00:00:00.000Z' });
    expect(reactionIds(cache)).toEqual(['r2']);
    expect(cache.extract()['Reaction:r1']).toBeUndefined();
  });

  it('removes a reaction by id from every cached message', () => {
    const cache = withMessage();
    updateReactionCache(cache, reaction('r1'));
    removeReactionCache(cache, 'r1');
    expect(reactionIds(cache)).toEqual([]);
  });

  it.each([
    ['without message', { id: 'r1', emoji: '👍' }],
    ['whose message has no id', { id: 'r1', emoji: '👍', message: { body: 'x' } }],
  ])('refuses a reaction %s with a warning', (_name, record) => {
    const cache = withMessage();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    updateReactionCache(cache, record);
    expect(warn).toHaveBeenCalled();
    expect(reactionIds(cache)).toEqual([]);
  });
});
