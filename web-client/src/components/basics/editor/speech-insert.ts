// Dictated text into a document: each recognised text follows the previous one, so a review
// accepted as several paragraphs reads in the order it was spoken.
import type { BlockLike } from './block-actions';

export interface SpeechInsertEditor<B extends BlockLike> {
  getBlock: (id: string) => B | undefined;
  updateBlock: (id: string, update: { content: string }) => unknown;
  /** Returns the inserted blocks. */
  insertBlocks: (insert: { type: 'paragraph'; content: string }[], reference: string, placement: 'after') => B[];
}

/** The block id the last text went into; reset when a transcript is complete or a recording starts. */
export interface LastInserted {
  current: string | null;
}

function isBlank(block: BlockLike): boolean {
  const { content } = block;
  if (content === undefined || content === null || content === '') return true;
  if (!Array.isArray(content)) return false;
  return content.every((node: { type?: string; text?: string }) => node?.type === 'text' && !(node.text ?? '').trim());
}

/**
 * Writes `text` after `afterId` (or after the block the last text went into): into that block
 * when it is empty, else as a new paragraph after it. Nothing is written when the block is gone.
 */
export function insertSpeechSegmentIntoEditor<B extends BlockLike>(
  editor: SpeechInsertEditor<B>,
  text: string,
  afterId: string,
  last: LastInserted,
): void {
  const reference = editor.getBlock(last.current ?? afterId);
  if (!reference) return;
  if (isBlank(reference)) {
    editor.updateBlock(reference.id, { content: text });
    last.current = reference.id;
    return;
  }
  const [inserted] = editor.insertBlocks([{ type: 'paragraph', content: text }], reference.id, 'after');
  if (inserted) last.current = inserted.id;
}
