import { describe, expect, it } from 'vitest';
import type { Privat, Project, Task } from 'src/js/types';
import { buildChatList, chatRefOf, unreadBadge } from './chat-list';

const at = '2026-03-01T10:00:00.000Z';

describe('buildChatList', () => {
  it('keeps the source order for equal times: conversations, spaces, tasks; chats without messages last', () => {
    const list = buildChatList(
      [{ id: 'p1', name: 'Ada', lastMessage: at } as Privat, { id: 'p2', name: 'Quiet', lastMessage: null } as Privat],
      [{ id: 's1', name: 'Space', lastMessage: at } as Project],
      [{ id: 't1', name: 'Task', lastMessage: at, createdAt: '2026-02-01T00:00:00.000Z' } as Task],
    );
    expect(list.map((c) => c.id)).toEqual(['p1', 's1', 't1', 'p2']);
  });

  it('puts the newest chat first', () => {
    const list = buildChatList([{ id: 'p1', lastMessage: at } as Privat], [{ id: 's1', lastMessage: '2026-03-02T00:00:00.000Z' } as Project], []);
    expect(list.map((c) => c.id)).toEqual(['s1', 'p1']);
  });

  it.each([
    ['the personal space', [], [{ id: 's', isPersonal: true, lastMessage: at } as Project], []],
    ['a task whose only activity is its creation', [], [], [{ id: 't', lastMessage: at, createdAt: at } as Task]],
    ['a task without messages', [], [], [{ id: 't', lastMessage: null, createdAt: at } as Task]],
  ])('leaves out %s', (_, privats, spaces, tasks) => {
    expect(buildChatList(privats as Privat[], spaces as Project[], tasks as Task[])).toEqual([]);
  });
});

describe('chatRefOf and unreadBadge', () => {
  it.each([
    ['private', 'privat'],
    ['space', 'project'],
    ['project', 'project'],
    ['task', 'task'],
  ] as const)('addresses a %s chat by %s', (type, kind) => {
    expect(chatRefOf({ id: 'x', type })).toEqual({ kind, id: 'x' });
  });

  it.each([
    [0, ''],
    [null, ''],
    [7, '7'],
    [99, '99'],
    [100, '99+'],
  ])('shows %s as "%s"', (count, text) => {
    expect(unreadBadge(count)).toBe(text);
  });
});
