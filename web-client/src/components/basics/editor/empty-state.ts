import type { BlockLike } from './block-actions';

/**
 * Whether the editor holds nothing worth keeping: no block, or a single block without content
 * or children. Only then may a seed replace it.
 */
export function isDocumentContentEmpty(blocks: readonly BlockLike[]): boolean {
  if (blocks.length === 0) return true;
  if (blocks.length > 1) return false;
  const [only] = blocks;
  if ((only.children ?? []).length > 0) return false;
  const content = only.content;
  if (content === undefined || content === null) return only.type === 'paragraph';
  if (Array.isArray(content)) return content.length === 0;
  return false;
}
