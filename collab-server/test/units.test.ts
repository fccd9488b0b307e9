import { describe, expect, it } from 'vitest';
import * as encoding from 'lib0/encoding';

import { AwarenessOwners, readAwarenessEntries } from '../src/awareness-guard.js';
import { plainPreview, PREVIEW_LENGTH } from '../src/document-form.js';
import { redactUrl } from '../src/log.js';
import { roomOf, tokenOf } from '../src/server.js';

function awarenessUpdate(...entries: [number, number, unknown][]): Uint8Array {
  const encoder = encoding.createEncoder();
  encoding.writeVarUint(encoder, entries.length);
  for (const [id, clock, state] of entries) {
    encoding.writeVarUint(encoder, id);
    encoding.writeVarUint(encoder, clock);
    encoding.writeVarString(encoder, JSON.stringify(state));
  }
  return encoding.toUint8Array(encoder);
}

describe('addresses', () => {
  it.each([
    ['/collaboration/temp', 'temp'],
    ['/collaboration/0123456789abcdef01234567?token=x', '0123456789abcdef01234567'],
    ['/collaboration/task:0123456789abcdef01234567?token=x', 'task:0123456789abcdef01234567'],
    ['/collaboration/doc:d1', 'doc:d1'],
    ['/collaboration/doc%3Ad1', 'doc:d1'],
    ['/collaboration/note:d1', null],
    ['/collaboration/task:', null],
    ['/collaboration/task:doc:d1', null],
    ['/collaboration/', null],
    ['/collaboration/../etc', null],
    ['/collaboration/a/b', null],
    ['/other/temp', null],
  ])('room of %s is %s', (url, room) => {
    expect(roomOf(url)).toBe(room);
  });

  it.each([
    ['/collaboration/temp?token=abc.def', 'abc.def'],
    ['/collaboration/temp?x=1&token=a%2Bb', 'a+b'],
    ['/collaboration/temp?token=', null],
    ['/collaboration/temp', null],
  ])('token of %s is %s', (url, token) => {
    expect(tokenOf(url)).toBe(token);
  });

  it.each([
    ['/collaboration/t1?token=secret.value', '/collaboration/t1?[redacted]'],
    ['/collaboration/t1', '/collaboration/t1'],
    [undefined, ''],
  ])('logs %s as %s', (url, logged) => {
    expect(redactUrl(url)).toBe(logged);
    expect(redactUrl(url)).not.toContain('secret');
  });
});

describe('presence ownership', () => {
  it('admits a client id only from the connection that announced it first, until it is released', () => {
    const owners = new AwarenessOwners<string>();
    expect(owners.admit('a', awarenessUpdate([1, 0, { name: 'A' }]))).not.toBeNull();
    // b may announce itself, but its entry for a's client is cut out.
    const mixed = owners.admit('b', awarenessUpdate([1, 5, null], [2, 0, { name: 'B' }]));
    expect(readAwarenessEntries(mixed!).map((e) => e.clientId)).toEqual([2]);
    expect(owners.admit('b', awarenessUpdate([1, 6, { name: 'forged' }]))).toBeNull();
    expect(owners.admit('a', awarenessUpdate([1, 1, { name: 'A' }]))).not.toBeNull();
    expect(owners.release('a')).toEqual([1]);
    expect(owners.admit('b', awarenessUpdate([1, 7, { name: 'B2' }]))).not.toBeNull();
  });

  it('throws on an update that does not decode', () => {
    const owners = new AwarenessOwners<string>();
    expect(() => owners.admit('a', new Uint8Array([5, 1]))).toThrow();
  });
});

describe('plain-text preview', () => {
  it('joins the text of blocks, links, mentions, table cells and nested blocks, one line per block', () => {
    const blocks = [
      { content: [{ type: 'text', text: 'Hello   ' }, { type: 'mention', props: { label: 'Ada L' } }] },
      { content: [], children: [{ content: [{ type: 'link', content: [{ type: 'text', text: 'a link' }] }] }] },
      { content: { type: 'tableContent' as const, rows: [{ cells: [[{ type: 'text', text: 'x' }], { content: [{ type: 'text', text: 'y' }] }] }] } },
      { content: undefined },
    ];
    expect(plainPreview(blocks)).toBe('Hello Ada L\na link\nx y');
  });

  it('is cut at its length without splitting a character', () => {
    const text = '😀'.repeat(PREVIEW_LENGTH + 10);
    const preview = plainPreview([{ content: [{ type: 'text', text }] }]);
    expect(Array.from(preview)).toHaveLength(PREVIEW_LENGTH);
    expect(preview.endsWith('😀')).toBe(true);
  });
});
