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
    const replaced = alive.map((id) => editor.getBlock(id)).filter((b): b is B => b !== undefined);
    editor.replaceBlocks(alive, layAnswerOver(replaced, answer));
  } else {
    editor.insertBlocks(answer, alive[alive.length - 1], 'after');
  }
}

interface TextRun {
  type: 'text';
  text: string;
  styles?: Record<string, unknown>;
}

function flatten(blocks: BlockLike[]): BlockLike[] {
  return blocks.flatMap((b) => [b, ...flatten(b.children ?? [])]);
}

function isTextRun(node: unknown): node is TextRun {
  return typeof node === 'object' && node !== null && (node as TextRun).type === 'text' && typeof (node as TextRun).text === 'string';
}

const WORDS = /[\p{L}\p{N}'’]+|[^\p{L}\p{N}'’]+/gu;
const isWord = (token: string) => /[\p{L}\p{N}]/u.test(token);

/** The words of a block's text runs, each with the styles it is written in; links and mentions give no words. */
function styledWords(content: unknown[]): { word: string; styles: Record<string, unknown> }[] {
  return content.flatMap((node) =>
    isTextRun(node) ? (node.text.match(WORDS) ?? []).filter(isWord).map((word) => ({ word, styles: node.styles ?? {} })) : [],
  );
}

/** For each word of `b`, the index of the same word in `a` along their longest common sequence, or -1. */
function matchWords(a: string[], b: string[]): number[] {
  const lengths = Array.from({ length: a.length + 1 }, () => new Array<number>(b.length + 1).fill(0));
  for (let i = a.length - 1; i >= 0; i -= 1) {
    for (let j = b.length - 1; j >= 0; j -= 1) {
      lengths[i][j] = a[i] === b[j] ? lengths[i + 1][j + 1] + 1 : Math.max(lengths[i + 1][j], lengths[i][j + 1]);
    }
  }
  const match = new Array<number>(b.length).fill(-1);
  for (let i = 0, j = 0; i < a.length && j < b.length; ) {
    if (a[i] === b[j]) {
      match[j] = i;
      i += 1;
      j += 1;
    } else if (lengths[i + 1][j] >= lengths[i][j + 1]) {
      i += 1;
    } else {
      j += 1;
    }
  }
  return match;
}

const sameStyles = (a: Record<string, unknown>, b: Record<string, unknown>) => JSON.stringify(a) === JSON.stringify(b);

/**
 * The answer's inline content with the styles of the original laid over the words it kept: a
 * colour or underline that Markdown cannot carry survives on the words the answer did not change.
 */
function keepStyles(original: unknown[], answer: unknown[]): unknown[] {
  const before = styledWords(original);
  const answerWords = answer.flatMap((node) => (isTextRun(node) ? (node.text.match(WORDS) ?? []).filter(isWord) : []));
  const match = matchWords(
    before.map((w) => w.word),
    answerWords,
  );
  const out: unknown[] = [];
  const push = (text: string, styles: Record<string, unknown>) => {
    const last = out[out.length - 1];
    if (isTextRun(last) && sameStyles(last.styles ?? {}, styles)) last.text += text;
    else out.push({ type: 'text', text, styles });
  };
  let k = 0;
  for (const node of answer) {
    if (!isTextRun(node)) {
      out.push(node);
      continue;
    }
    const own = node.styles ?? {};
    const tokens = node.text.match(WORDS) ?? [];
    const wordStyles = tokens.map((token) => {
      if (!isWord(token)) return null;
      const at = match[k];
      k += 1;
      return at >= 0 ? { ...before[at].styles, ...own } : own;
    });
    tokens.forEach((token, i) => {
      // Blanks between two words of one style take that style, so a coloured phrase stays one run.
      const styles =
        wordStyles[i] ?? (wordStyles[i - 1] && wordStyles[i + 1] && sameStyles(wordStyles[i - 1]!, wordStyles[i + 1]!) ? wordStyles[i - 1]! : own);
      push(token, styles);
    });
  }
  return out;
}

/** One answer block laid over the block it rewrites: the original's kind and props, unless the answer chose another kind. */
function layBlock(original: BlockLike, answer: BlockLike): BlockLike {
  const { children: _children, ...own } = answer;
  if (answer.type !== 'paragraph' && answer.type !== original.type) return own;
  const content = typeof answer.content === 'string' ? [{ type: 'text', text: answer.content, styles: {} }] : answer.content;
  const laid: BlockLike = {
    ...own,
    type: original.type,
    content:
      blockText(original) === blockText(answer)
        ? structuredClone(original.content)
        : keepStyles(original.content as unknown[], Array.isArray(content) ? content : []),
  };
  if (original.props) laid.props = structuredClone(original.props);
  else delete laid.props;
  return laid;
}

/**
 * The blocks that replace `replaced` with an answer that rewrote them. When the answer has one
 * block for each replaced one (children included, in document order), each keeps the replaced
 * block's kind, props (heading level, list kind, colours) and nesting, and the styles of the
 * words it kept; otherwise the answer's own blocks, as its Markdown formatted them.
 */
export function layAnswerOver<B extends BlockLike>(replaced: B[], answer: B[]): B[] {
  const before = flatten(replaced);
  const after = flatten(answer);
  if (before.length !== after.length || before.some((b) => !Array.isArray(b.content))) return answer;
  let next = 0;
  const lay = (original: BlockLike): BlockLike => {
    const block = layBlock(original, after[next]);
    next += 1;
    return { ...block, children: (original.children ?? []).map(lay) };
  };
  return replaced.map(lay) as B[];
}
