import type { EntityInput } from 'src/js/types';

/** A person or record chosen from a mention list, as the composer remembers it. */
export interface ChosenMention {
  /** `user` for a person; `task`, `space`, `doc`, `file` for records. */
  type: string;
  id: string;
  label: string;
}

export interface InlineText {
  type: 'text';
  text: string;
  styles: Record<string, never>;
}
export interface InlineMention {
  type: 'mention';
  props: ChosenMention;
}
export type InlineNode = InlineText | InlineMention;

export interface ParagraphBlock {
  id: string;
  type: 'paragraph';
  props: { textColor: 'default'; backgroundColor: 'default'; textAlignment: 'left' };
  content: InlineNode[];
  children: [];
}

export interface SendPayload {
  blocks: ParagraphBlock[];
  /** The JSON text stored as the message's body. */
  body: string;
  plainText: string;
  entities: EntityInput[];
}

/** How a mention is written in the text: "@" for a person, "#" for anything else. */
export const mentionSign = (type: string): string => (type === 'user' ? '@' : '#');

const text = (value: string): InlineText => ({ type: 'text', text: value, styles: {} });

/**
 * One line of the composer as inline nodes: every written "@Label" (or "#Label") of a chosen
 * mention becomes a mention node, longest labels first so "Ann Lee" wins over "Ann". The one
 * blank after a mention belongs to it (it is written back with the mention).
 */
export function lineNodes(line: string, mentions: readonly ChosenMention[]): InlineNode[] {
  const ordered = [...mentions].filter((m) => m.label).sort((a, b) => b.label.length - a.label.length);
  const nodes: InlineNode[] = [];
  let pending = '';
  let at = 0;
  while (at < line.length) {
    const found = ordered.find((m) => {
      const written = mentionSign(m.type) + m.label;
      if (!line.startsWith(written, at)) return false;
      // A mention ends at the end of a word: "@Ann" is not in "@Annabel".
      const next = line.charAt(at + written.length);
      const before = at === 0 ? ' ' : line.charAt(at - 1);
      return /[\s([{"']/u.test(before) && (next === '' || !/[\p{L}\p{N}_]/u.test(next));
    });
    if (!found) {
      pending += line.charAt(at);
      at += 1;
      continue;
    }
    if (pending) nodes.push(text(pending));
    pending = '';
    nodes.push({ type: 'mention', props: { type: found.type, id: found.id, label: found.label } });
    at += mentionSign(found.type).length + found.label.length;
    if (line.charAt(at) === ' ') at += 1;
  }
  if (pending) nodes.push(text(pending));
  return nodes;
}

const isBlank = (block: ParagraphBlock): boolean =>
  block.content.length === 0 || (block.content.length === 1 && block.content[0].type === 'text' && !block.content[0].text.trim());

/**
 * The composer's text as a message: one paragraph per line, leading and trailing blank lines
 * dropped, with the plain text and the mention entities computed from the same blocks. None
 * when there is nothing to send.
 */
export function composePayload(value: string, mentions: readonly ChosenMention[]): SendPayload | null {
  const all: ParagraphBlock[] = value.split('\n').map((line, index) => ({
    id: `p${index}`,
    type: 'paragraph',
    props: { textColor: 'default', backgroundColor: 'default', textAlignment: 'left' },
    content: lineNodes(line, mentions),
    children: [],
  }));
  let first = 0;
  let last = all.length - 1;
  while (first <= last && isBlank(all[first])) first += 1;
  while (last >= first && isBlank(all[last])) last -= 1;
  const blocks = all.slice(first, last + 1);
  if (!blocks.length) return null;

  let plainText = '';
  const entities: EntityInput[] = [];
  blocks.forEach((block, index) => {
    if (index > 0) plainText += '\n';
    for (const node of block.content) {
      if (node.type === 'text') {
        plainText += node.text;
        continue;
      }
      const written = `${mentionSign(node.props.type)}${node.props.label} `;
      entities.push({ type: node.props.type, idMention: node.props.id, label: node.props.label, start: plainText.length, end: plainText.length + written.length });
      plainText += written;
    }
  });
  if (!plainText.trim()) return null;
  return { blocks, body: JSON.stringify(blocks), plainText, entities };
}

/** The mention being typed at the caret: its sign's position and the text after it. */
export interface MentionQuery {
  start: number;
  query: string;
}

const MAX_QUERY = 40;

/**
 * The "@" query the caret is in, if any: the sign starts the text or follows a blank, and the
 * query runs to the caret without a line break (names have blanks, so blanks are allowed).
 */
export function activeMentionQuery(value: string, caret: number): MentionQuery | null {
  const before = value.slice(0, caret);
  const start = before.lastIndexOf('@');
  if (start < 0) return null;
  if (start > 0 && !/\s/u.test(before.charAt(start - 1))) return null;
  const query = before.slice(start + 1);
  if (query.length > MAX_QUERY || query.includes('\n') || query.startsWith(' ') || /\s{2}/u.test(query)) return null;
  return { start, query };
}

/** The text with the query at `start..caret` replaced by the written mention and one blank. */
export function insertMention(value: string, query: MentionQuery, caret: number, mention: ChosenMention): { value: string; caret: number } {
  const written = `${mentionSign(mention.type)}${mention.label} `;
  const after = value.slice(caret).replace(/^ /u, '');
  return { value: value.slice(0, query.start) + written + after, caret: query.start + written.length };
}

/** People whose name contains the query (any case), at most `limit`. */
export function matchPeople<T extends { label: string }>(people: readonly T[], query: string, limit = 8): T[] {
  const needle = query.trim().toLocaleLowerCase();
  return people.filter((p) => p.label.toLocaleLowerCase().includes(needle)).slice(0, limit);
}

/** The chosen mentions still written in the text (so a deleted one is not sent). */
export function mentionsInText(value: string, mentions: readonly ChosenMention[]): ChosenMention[] {
  const seen = new Set<string>();
  return mentions.filter((m) => {
    const key = `${m.type}:${m.id}`;
    if (seen.has(key) || !value.includes(mentionSign(m.type) + m.label)) return false;
    seen.add(key);
    return true;
  });
}
