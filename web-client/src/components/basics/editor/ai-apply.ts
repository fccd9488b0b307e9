// Where an assistant answer goes in the document, written against the block JSON form so it is
// testable without an editor.
import { blockText, type BlockLike } from './block-actions';

/** The blocks an answer replaces, or the block it is written after. */
export interface AiApplyTarget {
  blockIds: string[];
  mode: 'replace' | 'insert';
}

export interface AiAsk {
  target: AiApplyTarget;
  /** What the question is about: the block's text, or the whole document's for an empty block. */
  text: string;
}

/** A block's text with its children's on the following lines. */
export function blockTreeText(block: BlockLike): string {
  const lines = [blockText(block), ...(block.children ?? []).map(blockTreeText)];
  return lines.filter((line) => line.length > 0).join('\n');
}

export function documentText(blocks: BlockLike[]): string {
  return blocks
    .map(blockTreeText)
    .filter((line) => line.length > 0)
    .join('\n');
}

/**
 * The question the slash menu's "Ask Quorvane AI" asks about `block`: its own text, replaced by
 * the answer; or, for an empty block, the whole document, with the answer written after it.
 */
export function askAbout(document: BlockLike[], block: BlockLike): AiAsk {
  const own = blockTreeText(block);
  if (own.trim().length > 0) return { target: { blockIds: [block.id], mode: 'replace' }, text: own };
  return { target: { blockIds: [block.id], mode: 'insert' }, text: documentText(document) };
}

/** The selected blocks as a question: their text, replaced by the answer. */
export function askAboutSelection(blocks: BlockLike[]): AiAsk | null {
  if (blocks.length === 0) return null;
  return { target: { blockIds: blocks.map((b) => b.id), mode: 'replace' }, text: documentText(blocks) };
}

/** The editor operations an answer is applied through. */
export interface ApplyEditor<B extends BlockLike> {
  document: B[];
  getBlock: (id: string) => B | undefined;
  replaceBlocks: (remove: string[], insert: B[]) => unknown;
  insertBlocks: (insert: B[], reference: string, placement: 'before' | 'after') => unknown;
}

/**
 * Writes `answer` as the target asks ("replace": in place of the target blocks; "insert": after
 * the last of them). Target blocks deleted meanwhile are skipped; when none is left the answer
 * is appended at the end, so it is never lost and never lands on someone else's text.
 */
export function applyAnswer<B extends BlockLike>(editor: ApplyEditor<B>, target: AiApplyTarget, how: 'replace' | 'insert', answer: B[]): void {
  if (answer.length === 0) return;
  const alive = target.blockIds.filter((id) => editor.getBlock(id) !== undefined);
  if (alive.length === 0) {
    const last = editor.document[editor.document.length - 1];
    if (last) editor.insertBlocks(answer, last.id, 'after');
    return;
  }
  if (how === 'replace') {
    editor.replaceBlocks(alive, answer);
  } else {
    editor.insertBlocks(answer, alive[alive.length - 1], 'after');
  }
}
