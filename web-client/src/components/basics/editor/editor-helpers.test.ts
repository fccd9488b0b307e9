import { describe, expect, it } from 'vitest';
import { blockText, duplicateBlockTree, type BlockLike } from './block-actions';
import { isDocumentContentEmpty } from './empty-state';
import { isAllowedLinkTarget, safeLinkTarget } from './link-targets';
import { getLiveEditor, registerLiveEditor, unregisterLiveEditor } from './live-editors';
import { MOBILE_INSERTS, mobileInsertBlock } from './mobile-insert';
import { PRESENCE_FALLBACK_COLOR, PRESENCE_PALETTE, presenceColor, presenceName } from './presence';

describe('presence colour', () => {
  it.each([
    // "a" = 97 → 97 % 12 = 1; "ab" = 195 → 3; "000000000000000000000001" = 24*48+1 = 1153 → 1
    ['a', PRESENCE_PALETTE[1]],
    ['ab', PRESENCE_PALETTE[3]],
    ['000000000000000000000001', PRESENCE_PALETTE[1]],
    ['5f0c1e2d3a4b5c6d7e8f9a0b', PRESENCE_PALETTE[[...'5f0c1e2d3a4b5c6d7e8f9a0b'].reduce((s, c) => s + c.charCodeAt(0), 0) % 12]],
  ])('user %s gets %s', (id, colour) => expect(presenceColor(id)).toBe(colour));

  it('is the fallback without a user id', () => {
    expect(presenceColor('')).toBe(PRESENCE_FALLBACK_COLOR);
    expect(presenceColor(null)).toBe('#5030E5');
  });

  it('names a user by first and last name', () => {
    expect(presenceName({ firstname: 'Ann', lastname: 'Lee' })).toBe('Ann Lee');
  });
});

const rich: BlockLike = {
  id: 'b1',
  type: 'paragraph',
  props: { textColor: 'red', backgroundColor: 'default', textAlignment: 'left' },
  content: [
    { type: 'text', text: 'Hello ', styles: {} },
    { type: 'text', text: 'bold', styles: { bold: true } },
    { type: 'text', text: ' see ', styles: {} },
    { type: 'link', href: 'https://x.test', content: [{ type: 'text', text: 'the site', styles: { italic: true } }] },
    { type: 'text', text: ' and ', styles: {} },
    { type: 'mention', props: { type: 'user', id: 'u1', label: 'Ann Lee' } },
  ],
  children: [
    { id: 'c1', type: 'bulletListItem', props: {}, content: [{ type: 'text', text: 'child', styles: {} }], children: [
      { id: 'g1', type: 'paragraph', props: {}, content: [], children: [] },
    ] },
  ],
};

describe('copying a block', () => {
  it('copies every text node, link text and mention label, not just the first node', () => {
    expect(blockText(rich)).toBe('Hello bold see the site and Ann Lee');
  });

  it.each<[string, BlockLike, string]>([
    ['an empty block', { id: 'e', type: 'paragraph', content: [] }, ''],
    ['an image', { id: 'i', type: 'image', props: { url: 'x' } }, ''],
    [
      'a table',
      {
        id: 't',
        type: 'table',
        content: {
          type: 'tableContent',
          rows: [
            { cells: [{ type: 'tableCell', content: [{ type: 'text', text: 'a', styles: {} }] }, { type: 'tableCell', content: [{ type: 'text', text: 'b', styles: {} }] }] },
            { cells: [[{ type: 'text', text: 'c', styles: {} }], []] },
          ],
        },
      },
      'a\tb\nc\t',
    ],
  ])('copies %s', (_name, block, text) => expect(blockText(block)).toBe(text));
});

describe('duplicating a block', () => {
  it('deep-copies props, styles, links, mentions and children with fresh ids, twice without collision', () => {
    let n = 0;
    const newId = () => `new-${(n += 1)}`;
    const first = duplicateBlockTree(rich, newId);
    const second = duplicateBlockTree(rich, newId);

    const ids = (b: BlockLike): string[] => [b.id, ...(b.children ?? []).flatMap(ids)];
    expect(ids(first)).toEqual(['new-1', 'new-2', 'new-3']);
    expect(ids(second)).toEqual(['new-4', 'new-5', 'new-6']);
    expect(new Set([...ids(rich), ...ids(first), ...ids(second)]).size).toBe(9);

    const withoutIds = (b: BlockLike): unknown => ({ ...b, id: undefined, children: (b.children ?? []).map(withoutIds) });
    expect(withoutIds(first)).toEqual(withoutIds(rich));

    // A copy shares nothing with the original.
    (first.content as { text?: string }[])[0].text = 'changed';
    (first.props as Record<string, unknown>).textColor = 'blue';
    first.children![0].children!.push({ id: 'x', type: 'paragraph' });
    expect((rich.content as { text?: string }[])[0].text).toBe('Hello ');
    expect(rich.props!.textColor).toBe('red');
    expect(rich.children![0].children).toHaveLength(1);
  });
});

describe('link targets', () => {
  it.each([
    ['https://example.com/a?b=1', true],
    ['http://example.com', true],
    ['mailto:ann@example.com', true],
    ['  HTTPS://EXAMPLE.COM ', true],
    ['javascript:alert(1)', false],
    [' JavaScript:alert(1)', false],
    ['data:text/html,<script>alert(1)</script>', false],
    ['vbscript:msgbox', false],
    ['file:///etc/passwd', false],
    ['ftp://example.com', false],
    ['tel:123', false],
    ['', false],
    ['not a url', false],
  ])('%s allowed: %s', (href, allowed) => expect(isAllowedLinkTarget(href)).toBe(allowed));

  it.each([
    ['example.com/page', 'https://example.com/page'],
    ['https://example.com', 'https://example.com'],
    ['javascript:alert(1)', null],
    ['//evil.example', null],
    ['hello', null],
  ])('a typed %s becomes %s', (typed, target) => expect(safeLinkTarget(typed)).toBe(target));
});

describe('empty documents', () => {
  it.each<[string, BlockLike[], boolean]>([
    ['no block', [], true],
    ['one empty paragraph', [{ id: 'a', type: 'paragraph', content: [] }], true],
    ['one paragraph with text', [{ id: 'a', type: 'paragraph', content: [{ type: 'text', text: 'x' }] }], false],
    ['two empty paragraphs', [{ id: 'a', type: 'paragraph', content: [] }, { id: 'b', type: 'paragraph', content: [] }], false],
    ['an empty paragraph with a child', [{ id: 'a', type: 'paragraph', content: [], children: [{ id: 'c', type: 'paragraph' }] }], false],
    ['an image', [{ id: 'a', type: 'image', props: { url: '' } }], false],
  ])('%s is empty: %s', (_name, blocks, empty) => expect(isDocumentContentEmpty(blocks)).toBe(empty));
});

describe('live-editor registry', () => {
  it('unregisters only the editor that is registered', () => {
    const a = { name: 'a' };
    const b = { name: 'b' };
    registerLiveEditor('room', a);
    registerLiveEditor('room', b);
    unregisterLiveEditor('room', a);
    expect(getLiveEditor('room')).toBe(b);
    unregisterLiveEditor('room', b);
    expect(getLiveEditor('room')).toBeUndefined();
  });
});

describe('mobile inserts', () => {
  it('a table is two rows of three empty cells; media blocks are empty blocks of their type', () => {
    expect(mobileInsertBlock('table')).toEqual({
      type: 'table',
      content: { type: 'tableContent', rows: [{ cells: [[], [], []] }, { cells: [[], [], []] }] },
    });
    expect(MOBILE_INSERTS.slice(1).map(mobileInsertBlock)).toEqual([{ type: 'image' }, { type: 'video' }, { type: 'audio' }, { type: 'file' }]);
  });
});
