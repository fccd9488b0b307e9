import { describe, expect, it } from 'vitest';
import { menuFor, requestAction } from './ai-actions';
import { applyAnswer, askAbout, type ApplyEditor } from './ai-apply';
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

  it('offers doc actions for one selected character, creative ones for two, and interactive ones once answered', () => {
    expect(menuFor({ hasAnswer: false, inTask: false, selectedChars: 1 })[0].id).toBe('writearticle');
    expect(menuFor({ hasAnswer: false, inTask: false, selectedChars: 2 })[0].id).toBe('shorter');
    expect(menuFor({ hasAnswer: false, inTask: true, selectedChars: 20 })[0].id).toBe('writedescription');
    expect(menuFor({ hasAnswer: true, inTask: true, selectedChars: 20 }).map((a) => a.id)).toEqual(['replace', 'insert', 'continue', 'discard']);
    expect(requestAction('translate', 'Japanese')).toBe('translate to japanese');
    expect(requestAction('custom', 'Make it shorter')).toBe('Make it shorter');
  });
});
