import { describe, expect, it } from 'vitest';
import type { BlockLike } from './block-actions';
import { insertSpeechSegmentIntoEditor, type LastInserted, type SpeechInsertEditor } from './speech-insert';

function fake(blocks: BlockLike[]) {
  const doc = [...blocks];
  let next = 0;
  const editor: SpeechInsertEditor<BlockLike> = {
    getBlock: (id) => doc.find((b) => b.id === id),
    updateBlock: (id, update) => {
      const block = doc.find((b) => b.id === id)!;
      block.content = [{ type: 'text', text: update.content }];
    },
    insertBlocks: (insert, reference) => {
      const made = insert.map((b) => ({ id: `n${(next += 1)}`, type: b.type, content: [{ type: 'text', text: b.content }] }));
      doc.splice(doc.findIndex((b) => b.id === reference) + 1, 0, ...made);
      return made;
    },
  };
  const texts = () => doc.map((b) => (Array.isArray(b.content) ? (b.content as { text: string }[]).map((n) => n.text).join('') : ''));
  return { editor, texts, doc };
}

describe('insertSpeechSegmentIntoEditor', () => {
  it('fills an empty caret block first, then follows each text with the next', () => {
    const { editor, texts } = fake([
      { id: 'a', type: 'paragraph', content: [{ type: 'text', text: 'Before' }] },
      { id: 'b', type: 'paragraph', content: [{ type: 'text', text: '  ' }] },
      { id: 'c', type: 'paragraph', content: [{ type: 'text', text: 'After' }] },
    ]);
    const last: LastInserted = { current: null };
    for (const text of ['one', 'two', 'three']) insertSpeechSegmentIntoEditor(editor, text, 'b', last);
    expect(texts()).toEqual(['Before', 'one', 'two', 'three', 'After']);
  });

  it('writes after a block with text, and nothing once the block is gone', () => {
    const { editor, texts } = fake([{ id: 'a', type: 'paragraph', content: [{ type: 'text', text: 'Hello' }] }]);
    insertSpeechSegmentIntoEditor(editor, 'spoken', 'a', { current: null });
    expect(texts()).toEqual(['Hello', 'spoken']);
    insertSpeechSegmentIntoEditor(editor, 'lost', 'gone', { current: null });
    expect(texts()).toEqual(['Hello', 'spoken']);
  });
});
