import { describe, expect, it } from 'vitest';
import { activeMentionQuery, composePayload, insertMention, lineNodes, matchPeople, mentionsInText, type ChosenMention } from './composer-document';
import { bodySegments, safeHref } from './message-segments';

const ann: ChosenMention = { type: 'user', id: 'u1', label: 'Ann Lee' };
const an: ChosenMention = { type: 'user', id: 'u2', label: 'Ann' };
const task: ChosenMention = { type: 'task', id: 't1', label: 'Fix login' };

describe('composing a message', () => {
  it('writes mentions as nodes and records their entities over the plain text', () => {
    const payload = composePayload('Hi @Ann Lee please look at #Fix login\nthanks', [ann, task]);
    expect(payload?.plainText).toBe('Hi @Ann Lee please look at #Fix login \nthanks');
    expect(payload?.entities).toEqual([
      { type: 'user', idMention: 'u1', label: 'Ann Lee', start: 3, end: 12 },
      { type: 'task', idMention: 't1', label: 'Fix login', start: 27, end: 38 },
    ]);
    // Each entity covers exactly its written mention and trailing blank.
    for (const e of payload!.entities) expect(payload!.plainText.slice(e.start!, e.end!)).toBe(`${e.type === 'user' ? '@' : '#'}${e.label} `);
    expect(payload?.blocks[0].content).toEqual([
      { type: 'text', text: 'Hi ', styles: {} },
      { type: 'mention', props: ann },
      { type: 'text', text: 'please look at ', styles: {} },
      { type: 'mention', props: task },
    ]);
    expect(JSON.parse(payload!.body)).toEqual(payload!.blocks);
  });

  it.each([
    ['the longer label wins over its prefix', '@Ann Lee', [an, ann], ['u1']],
    ['a mention is a whole word', '@Annabel', [an], []],
    ['inside a word it is text', 'mail@Ann', [an], []],
    ['an unchosen name stays text', '@Bob', [an], []],
    ['in brackets it counts', '(@Ann)', [an], ['u2']],
  ])('%s', (_name, line, mentions, ids) => {
    const found = lineNodes(line, mentions).flatMap((n) => (n.type === 'mention' ? [n.props.id] : []));
    expect(found).toEqual(ids);
  });

  it.each([[''], ['\n\n'], ['   \n  '], ['\n \n']])('nothing to send for %j', (value) => {
    expect(composePayload(value, [])).toBeNull();
  });

  it('drops blank lines at both ends but keeps those between', () => {
    const payload = composePayload('\n\nfirst\n\nsecond\n \n', []);
    expect(payload?.plainText).toBe('first\n\nsecond');
    expect(payload?.blocks).toHaveLength(3);
    expect(payload?.blocks[1].content).toEqual([]);
  });

  it('a message that is only a mention is sent', () => {
    expect(composePayload('@Ann ', [an])?.entities).toHaveLength(1);
  });
});

describe('the mention being typed', () => {
  it.each([
    ['@', 1, ''],
    ['hi @an', 6, 'an'],
    ['hi @Ann L', 9, 'Ann L'],
    ['hi @an', 5, 'a'],
  ])('%j at %i asks for %j', (value, caret, query) => {
    expect(activeMentionQuery(value, caret)?.query).toBe(query);
  });

  it.each([
    ['mail@an', 7],
    ['@an\nx', 5],
    ['@ an', 4],
    ['no sign', 7],
  ])('%j at %i asks for nobody', (value, caret) => {
    expect(activeMentionQuery(value, caret)).toBeNull();
  });

  it('choosing replaces the query with the mention and one blank, caret after it', () => {
    const value = 'hi @an and more';
    const query = activeMentionQuery(value, 6)!;
    expect(insertMention(value, query, 6, ann)).toEqual({ value: 'hi @Ann Lee and more', caret: 12 });
    expect(insertMention('@a', activeMentionQuery('@a', 2)!, 2, ann)).toEqual({ value: '@Ann Lee ', caret: 9 });
  });

  it('matches people by any part of the name, any case, limited', () => {
    const people = [{ label: 'Ann Lee' }, { label: 'Bob Ray' }, { label: 'Lena Ray' }];
    expect(matchPeople(people, 'ray').map((p) => p.label)).toEqual(['Bob Ray', 'Lena Ray']);
    expect(matchPeople(people, '', 2)).toHaveLength(2);
  });

  it('keeps only the chosen mentions still written, once each', () => {
    expect(mentionsInText('hello @Ann Lee', [ann, an, ann, task])).toEqual([ann, an]);
    expect(mentionsInText('hello', [ann])).toEqual([]);
  });
});

describe('drawing a stored body', () => {
  it('a document shows text, mention badges and safe links', () => {
    const body = JSON.stringify([
      {
        type: 'paragraph',
        content: [
          { type: 'text', text: 'see ' },
          { type: 'mention', props: { type: 'user', id: 'u1', label: 'Ann Lee' } },
          { type: 'link', href: 'https://x.test/a', content: [{ type: 'text', text: 'this' }] },
          { type: 'link', href: 'javascript:alert(1)', content: [{ type: 'text', text: 'bad' }] },
        ],
      },
      { type: 'paragraph', content: [] },
    ]);
    expect(bodySegments(body)).toEqual([
      [
        { kind: 'text', text: 'see ' },
        { kind: 'mention', type: 'user', id: 'u1', label: 'Ann Lee' },
        { kind: 'link', href: 'https://x.test/a', text: 'this' },
        { kind: 'text', text: 'bad' },
      ],
      [],
    ]);
  });

  it('a plain-text body shows its entities as badges, line by line', () => {
    const entities = [{ id: 'e1', type: 'user', idMention: 'u1', label: 'Ann Lee', start: 9, end: 18 }];
    expect(bodySegments('first\nhi @Ann Lee ok', entities)).toEqual([
      [{ kind: 'text', text: 'first' }],
      [{ kind: 'text', text: 'hi ' }, { kind: 'mention', type: 'user', id: 'u1', label: 'Ann Lee' }, { kind: 'text', text: 'ok' }],
    ]);
    expect(bodySegments('<b>x</b>')).toEqual([[{ kind: 'text', text: '<b>x</b>' }]]);
  });

  it.each([
    ['https://a.test/', 'https://a.test/'],
    ['mailto:a@b.test', 'mailto:a@b.test'],
    ['javascript:alert(1)', null],
    ['data:text/html,x', null],
    ['not a url', null],
  ])('safeHref(%j) = %j', (href, expected) => {
    expect(safeHref(href)).toBe(expected);
  });
});
