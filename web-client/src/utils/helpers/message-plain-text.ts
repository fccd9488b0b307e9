// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Inline = Record<string, any>;

function inlineText(item: unknown): string {
  if (typeof item === 'string') return item;
  if (!item || typeof item !== 'object') return '';
  const node = item as Inline;
  switch (node.type) {
    case 'text':
      return typeof node.text === 'string' ? node.text : '';
    case 'mention': {
      const label = node.props?.label ?? node.label;
      return typeof label === 'string' ? `@${label}` : '';
    }
    case 'link': {
      const text = Array.isArray(node.content) ? node.content.map(inlineText).join('') : '';
      return text || (typeof node.href === 'string' ? node.href : '');
    }
    default:
      return '';
  }
}

/**
 * A message body as plain text: the inline content of each block, blocks on their own lines.
 * A body that is not a block document (older plain-text messages) is given back unchanged, and
 * so is one with no text at all.
 */
export function messagePlainText(body: string | null | undefined): string {
  if (typeof body !== 'string') return '';
  let blocks: unknown;
  try {
    blocks = JSON.parse(body);
  } catch {
    return body;
  }
  if (!Array.isArray(blocks)) return body;
  const text = blocks
    .map((block) => {
      const content = (block as Inline | null)?.content;
      return Array.isArray(content) ? content.map(inlineText).join('') : '';
    })
    .join('\n')
    .trim();
  return text || body;
}
