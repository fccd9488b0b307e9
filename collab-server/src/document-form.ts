// Conversions between a room's shared document (the XML fragment "document-store") and the
// stored forms of a body: BlockNote block JSON and a plain-text preview. The editor library is
// loaded on first use, so the service starts fast and rooms that only sync never pay for it.
import * as Y from 'yjs';

export const FRAGMENT = 'document-store';
export const PREVIEW_LENGTH = 500;

// The block and inline shapes this module reads; the library's own types are wider.
interface InlineItem {
  type: string;
  text?: string;
  content?: InlineItem[] | string;
  props?: Record<string, unknown>;
}
interface BlockLike {
  content?: InlineItem[] | { type: 'tableContent'; rows: { cells: (InlineItem[] | { content: InlineItem[] })[] }[] };
  children?: BlockLike[];
}

interface Converter {
  fragmentToBlocks(fragment: Y.XmlFragment): BlockLike[];
  blocksToFragment(blocks: unknown[], fragment: Y.XmlFragment): void;
}

let converter: Promise<Converter> | null = null;

async function createConverter(): Promise<Converter> {
  const [{ ServerBlockNoteEditor }, core] = await Promise.all([import('@blocknote/server-util'), import('@blocknote/core')]);
  // The editor's inline mention node: no content of its own, three text properties. Only its
  // name and properties matter here; the server never renders it.
  const mention = core.createInlineContentSpec(
    {
      type: 'mention',
      propSchema: { type: { default: 'user' }, id: { default: '' }, label: { default: '' } },
      content: 'none',
    },
    {
      render: () => {
        throw new Error('mentions are not rendered on the server');
      },
    },
  );
  const schema = core.BlockNoteSchema.create({
    inlineContentSpecs: { ...core.defaultInlineContentSpecs, mention },
  });
  const editor = ServerBlockNoteEditor.create({ schema });
  return {
    fragmentToBlocks: (fragment) => editor.yXmlFragmentToBlocks(fragment) as unknown as BlockLike[],
    blocksToFragment: (blocks, fragment) => {
      // The library fills the fragment from a ProseMirror node built from partial blocks.
      editor.blocksToYXmlFragment(blocks as Parameters<typeof editor.blocksToYXmlFragment>[0], fragment);
    },
  };
}

// Loading the editor library takes the event loop for about a second: the service does it
// once at start rather than in the middle of someone's typing.
export async function warmUp(): Promise<void> {
  await getConverter();
}

function getConverter(): Promise<Converter> {
  converter ??= createConverter();
  return converter;
}

function inlineText(items: InlineItem[] | string | undefined): string {
  if (items === undefined) return '';
  if (typeof items === 'string') return items;
  let out = '';
  for (const item of items) {
    if (item.type === 'text') out += item.text ?? '';
    else if (item.type === 'link') out += inlineText(item.content);
    else if (item.type === 'mention') out += String(item.props?.label ?? '');
  }
  return out;
}

function blockLines(blocks: BlockLike[], lines: string[]): void {
  for (const block of blocks) {
    const content = block.content;
    if (Array.isArray(content)) {
      lines.push(inlineText(content));
    } else if (content && content.type === 'tableContent') {
      for (const row of content.rows) {
        lines.push(row.cells.map((cell) => inlineText(Array.isArray(cell) ? cell : cell.content)).join(' '));
      }
    }
    if (block.children?.length) blockLines(block.children, lines);
  }
}

// Plain text of the blocks: one line per block with text, runs of blank space folded, cut at
// PREVIEW_LENGTH characters.
export function plainPreview(blocks: BlockLike[]): string {
  const lines: string[] = [];
  blockLines(blocks, lines);
  const text = lines
    .map((line) => line.replace(/\s+/g, ' ').trim())
    .filter((line) => line.length > 0)
    .join('\n');
  return Array.from(text).slice(0, PREVIEW_LENGTH).join('');
}

export interface DerivedFields {
  description: string;
  preview: string;
}

export async function deriveFields(doc: Y.Doc): Promise<DerivedFields> {
  const blocks = (await getConverter()).fragmentToBlocks(doc.getXmlFragment(FRAGMENT));
  return { description: JSON.stringify(blocks), preview: plainPreview(blocks) };
}

// A document's first state from its stored description: block JSON, or plain text with one
// paragraph per line.
export async function stateFromDescription(form: 'blocks' | 'text', data: string): Promise<Uint8Array> {
  let blocks: unknown[];
  if (form === 'blocks') {
    const parsed: unknown = JSON.parse(data);
    if (!Array.isArray(parsed)) throw new Error('the stored description is not a block list');
    const isBlock = (item: unknown) => typeof item === 'object' && item !== null && typeof (item as { type?: unknown }).type === 'string';
    if (!parsed.every(isBlock)) throw new Error('the stored block list holds something other than blocks');
    blocks = parsed;
  } else {
    blocks = data.split(/\r?\n/).map((line) => ({ type: 'paragraph', content: line }));
  }
  const doc = new Y.Doc();
  if (blocks.length > 0) (await getConverter()).blocksToFragment(blocks, doc.getXmlFragment(FRAGMENT));
  const state = Y.encodeStateAsUpdate(doc);
  doc.destroy();
  return state;
}
