// The placeholder of an empty block invites a space to ask the assistant; this decides when a
// space does that instead of typing.
import type { BlockLike } from './block-actions';

interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  isComposing?: boolean;
  defaultPrevented?: boolean;
  preventDefault: () => void;
}

interface CursorEditor<B extends BlockLike> {
  getTextCursorPosition: () => { block: B };
  getSelection: () => unknown;
}

// Blocks whose text is not prose: a leading space there is indentation, not a question.
const TYPED_AS_IS = new Set(['codeBlock']);

/**
 * A space typed as the first character of an empty text block, with nothing selected, opens the
 * assistant on that block (as the slash menu's "Ask Quorvane AI" does) and is not typed; any
 * other key, or a space anywhere else, is left to the editor. Returns whether it was taken.
 */
export function askOnSpace<B extends BlockLike>(event: KeyLike, editor: CursorEditor<B>, open: (block: B) => void): boolean {
  if (event.key !== ' ' || event.ctrlKey || event.metaKey || event.altKey || event.isComposing || event.defaultPrevented) return false;
  if (editor.getSelection() !== undefined) return false;
  const block = editor.getTextCursorPosition().block;
  if (TYPED_AS_IS.has(block.type) || !Array.isArray(block.content) || block.content.length > 0) return false;
  event.preventDefault();
  open(block);
  return true;
}
