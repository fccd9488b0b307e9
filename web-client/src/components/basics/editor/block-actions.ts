// Side-menu actions on one block, written against the block JSON form so they are testable
// without an editor.

/** The parts of the block JSON form these actions read. */
export interface BlockLike {
  id: string;
  type: string;
  props?: Record<string, unknown>;
  content?: unknown;
  children?: BlockLike[];
}

interface InlineLike {
  type?: string;
  text?: string;
  content?: unknown;
  props?: { label?: unknown };
}

function inlineText(content: unknown): string {
  if (typeof content === 'string') return content;
  if (!Array.isArray(content)) return '';
  return content
    .map((node: InlineLike) => {
      if (typeof node === 'string') return node;
      if (node?.type === 'text') return node.text ?? '';
      if (node?.type === 'link') return inlineText(node.content);
      if (typeof node?.props?.label === 'string') return node.props.label;
      return '';
    })
    .join('');
}

interface TableLike {
  type: 'tableContent';
  rows?: { cells?: unknown[] }[];
}

/**
 * All of a block's own text: every text node, link text and mention label in order (a table
 * as tab-separated rows). Copying only the first text node would drop everything after the
 * first change of style.
 */
export function blockText(block: Pick<BlockLike, 'content'>): string {
  const content = block.content;
  if (content && typeof content === 'object' && (content as TableLike).type === 'tableContent') {
    return ((content as TableLike).rows ?? [])
      .map((row) =>
        (row.cells ?? [])
          .map((cell) => inlineText(Array.isArray(cell) ? cell : (cell as { content?: unknown })?.content))
          .join('\t'),
      )
      .join('\n');
  }
  return inlineText(content);
}

/**
 * A deep copy of the block and its children, each with a fresh id from `newId`. Props, styles,
 * links and mentions are copied by value, so editing the copy never touches the original, and
 * duplicating the same block twice yields distinct ids.
 */
export function duplicateBlockTree<B extends BlockLike>(block: B, newId: () => string): B {
  const copy = structuredClone(block);
  const renew = (b: BlockLike) => {
    b.id = newId();
    for (const child of b.children ?? []) renew(child);
  };
  renew(copy);
  return copy;
}

export function freshBlockId(): string {
  return crypto.randomUUID();
}
