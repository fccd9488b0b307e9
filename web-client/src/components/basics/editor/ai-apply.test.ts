import { describe, expect, it } from 'vitest';
import { menuFor, requestAction } from './ai-actions';
import { applyAnswer, askAbout, layAnswerOver, type ApplyEditor } from './ai-apply';
import type { BlockLike } from './block-actions';

const p = (id: string, text: string): BlockLike => ({ id, type: 'paragraph', content: text ? [{ type: 'text', text, styles: {} }] : [] });

/** A document as a flat list, with the editor operations the tool uses. */
function fakeEditor(blocks: BlockLike[]): ApplyEditor<BlockLike> & { ids: () => string[] } {
  const doc = [...blocks];
  return {
    get document() {
      return doc;
    },
    getBlock: (id) => doc.find((b) => b.id === id),
    replaceBlocks: (remove, insert) => {
      const at = doc.findIndex((b) => remove.includes(b.id));
      const kept = doc.filter((b) => !remove.includes(b.id));
      kept.splice(at, 0, ...insert);
      doc.splice(0, doc.length, ...kept);
    },
    insertBlocks: (insert, reference) => {
      doc.splice(doc.findIndex((b) => b.id === reference) + 1, 0, ...insert);
    },
    ids: () => doc.map((b) => b.id),
  };
}

describe('assistant apply target', () => {
  it('asks about the block text and replaces it, or about the whole document from an empty block and writes after it', () => {
    const doc = [p('a', 'First.'), p('b', 'Second.'), p('c', '')];
    expect(askAbout(doc, doc[1])).toEqual({ target: { blockIds: ['b'], mode: 'replace' }, text: 'Second.' });
    expect(askAbout(doc, doc[2])).toEqual({ target: { blockIds: ['c'], mode: 'insert' }, text: 'First.\nSecond.' });
  });

  it.each([
    ['replace', ['a', 'b'], ['x', 'y', 'c']],
    ['insert', ['a', 'b'], ['a', 'b', 'x', 'y', 'c']],
    ['replace', ['b', 'gone'], ['a', 'x', 'y', 'c']],
    ['insert', ['gone'], ['a', 'b', 'c', 'x', 'y']],
    ['replace', ['gone'], ['a', 'b', 'c', 'x', 'y']],
  ] as const)('%s over %j gives %j', (how, blockIds, expected) => {
    const editor = fakeEditor([p('a', 'A'), p('b', 'B'), p('c', 'C')]);
    applyAnswer(editor, { blockIds: [...blockIds], mode: 'replace' }, how, [p('x', 'X'), p('y', 'Y')]);
    expect(editor.ids()).toEqual(expected);
  });

  it('leaves the document alone for an answer with no blocks', () => {
    const editor = fakeEditor([p('a', 'A')]);
    applyAnswer(editor, { blockIds: ['a'], mode: 'replace' }, 'replace', []);
    expect(editor.ids()).toEqual(['a']);
  });

  it('offers only cancel once the assistant declined', () => {
    expect(menuFor({ hasAnswer: true, refused: true, inTask: false, selectedChars: 20 }).map((a) => a.id)).toEqual(['discard']);
  });

  it('offers doc actions for one selected character, creative ones for two, and interactive ones once answered', () => {
    expect(menuFor({ hasAnswer: false, inTask: false, selectedChars: 1 })[0].id).toBe('writearticle');
    expect(menuFor({ hasAnswer: false, inTask: false, selectedChars: 2 })[0].id).toBe('shorter');
    expect(menuFor({ hasAnswer: false, inTask: true, selectedChars: 20 })[0].id).toBe('writedescription');
    expect(menuFor({ hasAnswer: true, inTask: true, selectedChars: 20 }).map((a) => a.id)).toEqual(['replace', 'insert', 'continue', 'discard']);
    expect(requestAction('translate', 'Japanese')).toBe('translate to japanese');
    expect(requestAction('custom', 'Make it shorter')).toBe('Make it shorter');
  });
});

const run = (text: string, styles: Record<string, unknown> = {}) => ({ type: 'text', text, styles });
const block = (id: string, type: string, content: unknown[], props?: Record<string, unknown>, children?: BlockLike[]): BlockLike => ({
  id,
  type,
  content,
  ...(props ? { props } : {}),
  ...(children ? { children } : {}),
});
const shape = (blocks: BlockLike[]): unknown[] =>
  blocks.map((b) => [b.type, b.props ?? null, b.content, shape(b.children ?? [])]);

describe('laying an edited answer over the blocks it rewrites', () => {
  const heading = block('h', 'heading', [run('Teh plan', { bold: true })], { level: 2, textColor: 'blue' });
  const item = block('l', 'bulletListItem', [run('ship '), run('it', { textColor: 'red' }), run(' tommorow')], {}, [
    block('c', 'numberedListItem', [run('child')], { start: 3 }),
  ]);

  it.each<[string, BlockLike[], BlockLike[], unknown[]]>([
    [
      'plain paragraphs take the kinds, props and nesting of the blocks they replace',
      [heading, item],
      [block('a1', 'paragraph', [run('The plan')]), block('a2', 'paragraph', [run('ship it tomorrow')]), block('a3', 'paragraph', [run('child')])],
      [
        // "plan" is the word the answer kept: it stays bold; the corrected word takes the answer's style.
        ['heading', { level: 2, textColor: 'blue' }, [run('The '), run('plan', { bold: true })], []],
        [
          'bulletListItem',
          {},
          [run('ship '), run('it', { textColor: 'red' }), run(' tomorrow')],
          [['numberedListItem', { start: 3 }, [run('child')], []]],
        ],
      ],
    ],
    [
      'an unchanged block keeps its own content whole',
      [block('p', 'paragraph', [run('Hi '), { type: 'mention', props: { label: 'Ann' } }])],
      [block('a', 'paragraph', [run('Hi Ann')])],
      [['paragraph', null, [run('Hi '), { type: 'mention', props: { label: 'Ann' } }], []]],
    ],
    [
      'styles the answer writes itself are kept on top of the original ones',
      [block('p', 'paragraph', [run('very red words', { textColor: 'red' })])],
      [block('a', 'paragraph', [run('red', { textColor: 'default', bold: true }), run(' words')])],
      [['paragraph', null, [run('red', { textColor: 'default', bold: true }), run(' '), run('words', { textColor: 'red' })], []]],
    ],
    [
      'an answer that picked another kind of block keeps it',
      [block('p', 'paragraph', [run('Plan')])],
      [block('a', 'heading', [run('Plan B')], { level: 1 })],
      [['heading', { level: 1 }, [run('Plan B')], []]],
    ],
    [
      'an answer with another number of blocks keeps its own Markdown formatting',
      [heading, block('p', 'paragraph', [run('Second.')])],
      [block('a', 'bulletListItem', [run('One line', { italic: true })], {})],
      [['bulletListItem', {}, [run('One line', { italic: true })], []]],
    ],
  ])('%s', (_name, replaced, answer, expected) => {
    expect(shape(layAnswerOver(replaced, answer))).toEqual(expected);
  });

  it('replaces formatted blocks without flattening them, and never changes the blocks it was not asked about', () => {
    const editor = fakeEditor([p('a', 'A'), heading, p('z', 'Z')]);
    applyAnswer(editor, { blockIds: ['h'], mode: 'replace' }, 'replace', [block('x', 'paragraph', [run('The plan', { bold: true })])]);
    expect(shape(editor.document)).toEqual([
      ['paragraph', null, [run('A')], []],
      ['heading', { level: 2, textColor: 'blue' }, [run('The plan', { bold: true })], []],
      ['paragraph', null, [run('Z')], []],
    ]);
    expect(editor.ids()).toEqual(['a', 'x', 'z']);
  });
});
