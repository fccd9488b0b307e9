import { describe, expect, it } from 'vitest';
import type { Message } from 'src/js/types';
import { bodyLines, mainList, messageRows, textDocument, threadOf, visibleMessages } from './message-view';

const msg = (id: string, author: string, createdAt: string, extra: Partial<Message> = {}): Message => ({
  id,
  body: id,
  type: 'text',
  author: { id: author } as Message['author'],
  createdAt,
  ...extra,
});

describe('visibleMessages', () => {
  it.each([
    ['a deleted message', { deleted: true }],
    ['a message without author', { author: null }],
    ['an activity line while activity is hidden', { type: 'Activity' }],
    ['a reaction notice while activity is hidden', { type: 'Activity', body: 'reacted with 👍' }],
    ['a call line while activity is hidden', { type: 'videoactivity', body: 'mentioned you in a call' }],
  ])('leaves out %s', (_, extra) => {
    const list = visibleMessages([msg('a', 'u1', '2026-01-01T10:00:00Z', extra as Partial<Message>)], false);
    expect(list).toEqual([]);
  });

  it.each([
    ['a written message starting with "reacted"', { body: 'reacted badly to the news, sorry' }],
    ['a written message starting with "mentioned"', { body: 'mentioned it yesterday' }],
    ['a file message named "reacted"', { type: 'file', body: 'reacted.png' }],
    ['an assistant answer starting with "mentioned"', { type: 'ai', body: 'mentioned tasks are due today' }],
  ])('keeps %s, whatever activity shows', (_, extra) => {
    for (const activity of [false, true]) {
      const list = visibleMessages([msg('a', 'u1', '2026-01-01T10:00:00Z', extra as Partial<Message>)], activity);
      expect(list.map((m) => m.id)).toEqual(['a']);
    }
  });

  it('keeps activity lines when asked and orders newest first', () => {
    const list = visibleMessages(
      [msg('old', 'u1', '2026-01-01T10:00:00Z'), msg('act', 'u1', '2026-01-01T12:00:00Z', { type: 'Activity' }), msg('new', 'u2', '2026-01-01T11:00:00Z')],
      true,
    );
    expect(list.map((m) => m.id)).toEqual(['act', 'new', 'old']);
  });
});

describe('mainList', () => {
  it('shows replies only in their thread, oldest first', () => {
    const newestFirst = [
      msg('r2', 'u1', '2026-01-01T10:03:00Z', { parentId: 'p' }),
      msg('r1', 'u2', '2026-01-01T10:02:00Z', { parent: { id: 'p' } as Message }),
      msg('p', 'u1', '2026-01-01T10:01:00Z'),
    ];
    expect(mainList(newestFirst).map((m) => m.id)).toEqual(['p']);
    expect(threadOf(newestFirst, 'p').map((m) => m.id)).toEqual(['r1', 'r2']);
  });

  it.each([
    ['within 15 s it is the twin and goes', '2026-01-01T10:00:14Z', ['real']],
    ['more than 15 s apart it is another message', '2026-01-01T10:00:16Z', ['temp-1', 'real']],
  ])('an optimistic copy with the same author and body: %s', (_, confirmedAt, ids) => {
    const list = mainList([
      msg('real', 'u1', confirmedAt, { body: 'hello' }),
      msg('temp-1', 'u1', '2026-01-01T10:00:00Z', { body: 'hello' }),
    ]);
    expect(list.map((m) => m.id)).toEqual(ids);
  });
});

describe('messageRows', () => {
  it('starts a new date and group across midnight, and a group per author', () => {
    const rows = messageRows([
      msg('a', 'u1', new Date(2026, 0, 1, 23, 59).toISOString()),
      msg('b', 'u1', new Date(2026, 0, 2, 0, 1).toISOString()),
      msg('c', 'u1', new Date(2026, 0, 2, 0, 2).toISOString()),
      msg('d', 'u2', new Date(2026, 0, 2, 0, 3).toISOString()),
    ]);
    expect(rows.map((r) => [r.message.id, r.date, r.groupStart])).toEqual([
      ['a', '01/01/2026', true],
      ['b', '02/01/2026', true],
      ['c', null, false],
      ['d', null, true],
    ]);
  });

  it('starts a group after an activity line even for the same author', () => {
    const rows = messageRows([
      msg('act', 'u1', '2026-01-01T10:00:00Z', { type: 'Activity' }),
      msg('b', 'u1', '2026-01-01T10:01:00Z'),
    ]);
    expect(rows[1].groupStart).toBe(true);
  });
});

describe('textDocument and bodyLines', () => {
  it('turns lines into paragraphs and back', () => {
    const doc = textDocument('first\n\nthird <b>');
    expect(JSON.parse(doc)).toHaveLength(3);
    expect(bodyLines(doc)).toEqual(['first', '', 'third <b>']);
  });

  it.each([
    ['plain text', 'hello\nworld', ['hello', 'world']],
    ['a JSON array of numbers', '[1,2,3]', ['[1,2,3]']],
    ['an empty JSON array', '[]', ['[]']],
  ])('reads %s as plain text', (_, body, lines) => {
    expect(bodyLines(body)).toEqual(lines);
  });

  it('writes mentions with their sign', () => {
    const body = JSON.stringify([
      { type: 'paragraph', content: [{ type: 'mention', props: { type: 'user', label: 'Ada' } }, { type: 'text', text: ' see ' }, { type: 'mention', props: { type: 'task', label: 'Login' } }] },
    ]);
    expect(bodyLines(body)).toEqual(['@Ada see #Login']);
  });
});
