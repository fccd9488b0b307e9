import type { Entity } from 'src/js/types';

/** A piece of a drawn line: text, a mention badge, or a link. */
export type Segment =
  | { kind: 'text'; text: string }
  | { kind: 'mention'; type: string; id: string; label: string }
  | { kind: 'link'; href: string; text: string };

type Node = { type?: unknown; text?: unknown; href?: unknown; content?: unknown; props?: { type?: unknown; id?: unknown; label?: unknown } };

const str = (value: unknown): string => (typeof value === 'string' ? value : '');

/** Only web and mail addresses become anchors; anything else stays text. */
export function safeHref(href: string): string | null {
  try {
    const url = new URL(href);
    return ['http:', 'https:', 'mailto:'].includes(url.protocol) ? url.href : null;
  } catch {
    return null;
  }
}

function inline(node: Node): Segment[] {
  if (!node || typeof node !== 'object') return [];
  if (node.type === 'text') return [{ kind: 'text', text: str(node.text) }];
  if (node.type === 'mention') {
    const label = str(node.props?.label);
    return [{ kind: 'mention', type: str(node.props?.type) || 'user', id: str(node.props?.id), label }];
  }
  if (node.type === 'link') {
    const words = Array.isArray(node.content) ? node.content.map((c: Node) => str(c?.text)).join('') : '';
    const href = safeHref(str(node.href));
    const shown = words || str(node.href);
    return href ? [{ kind: 'link', href, text: shown }] : [{ kind: 'text', text: shown }];
  }
  return [];
}

function documentBlocks(body: string): Node[] | null {
  const trimmed = body.trim();
  if (!trimmed.startsWith('[')) return null;
  try {
    const parsed: unknown = JSON.parse(trimmed);
    if (Array.isArray(parsed) && parsed.length > 0 && parsed[0] && typeof parsed[0] === 'object' && 'type' in parsed[0]) return parsed as Node[];
  } catch {
    // plain text
  }
  return null;
}

/** A plain-text line with the entities that fall inside it drawn as badges. */
function legacyLine(line: string, offset: number, entities: readonly Entity[]): Segment[] {
  const inside = entities
    .filter((e) => typeof e.start === 'number' && typeof e.end === 'number' && e.start >= offset && e.end <= offset + line.length + 1 && e.start < e.end)
    .sort((a, b) => (a.start ?? 0) - (b.start ?? 0));
  const out: Segment[] = [];
  let at = 0;
  for (const e of inside) {
    const from = (e.start ?? 0) - offset;
    if (from < at) continue;
    if (from > at) out.push({ kind: 'text', text: line.slice(at, from) });
    out.push({ kind: 'mention', type: e.type || 'user', id: e.idMention ?? '', label: e.label ?? '' });
    at = Math.min(line.length, (e.end ?? 0) - offset);
  }
  if (at < line.length) out.push({ kind: 'text', text: line.slice(at) });
  return out;
}

/**
 * A stored body as lines of segments: a document's paragraphs (children are not drawn here),
 * or an older plain-text body split at line feeds with its entities as badges.
 */
export function bodySegments(body: string | null | undefined, entities: readonly Entity[] | null | undefined = []): Segment[][] {
  if (typeof body !== 'string') return [];
  const blocks = documentBlocks(body);
  if (blocks) return blocks.map((block) => (Array.isArray(block.content) ? (block.content as Node[]).flatMap(inline) : []));
  let offset = 0;
  return body.split('\n').map((line) => {
    const segments = legacyLine(line, offset, entities ?? []);
    offset += line.length + 1;
    return segments;
  });
}
