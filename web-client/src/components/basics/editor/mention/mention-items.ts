import { filterSuggestionItems } from '@blocknote/core/extensions';
import { ASSISTANT_LABEL, ASSISTANT_MENTION_ID, type MentionProps } from './mention-types';

// Suggestion items for "@" (people) and "#" (content). The chat composer builds its lists with
// the same functions from its own data.

export interface MentionPerson { id: string; firstname?: string | null; lastname?: string | null; email?: string | null }
export interface MentionTask { id: string; name?: string | null; idCode?: string | null; project?: { id: string } | null }
export interface MentionSpace { id: string; name?: string | null; isPersonal?: boolean | null; users?: unknown[] | null }
export interface MentionDoc { id: string; title?: string | null; project?: { id: string } | null }
export interface MentionFile { id: string; name?: string | null; type?: string | null; project?: { id: string } | null }

export type MentionGroup = 'AI' | 'People' | 'Tasks' | 'Spaces' | 'Docs' | 'Files';

export interface MentionMenuItem {
  title: string;
  subtext?: string;
  group: MentionGroup;
  aliases?: string[];
  mention: MentionProps;
  onItemClick: () => void;
}

/** What choosing an item does; the editor variant inserts an inline node. */
export interface MentionInserter {
  insertMention(mention: MentionProps): void;
}

const MAX_PER_GROUP = 3;

function nonBlank(value: string | null | undefined): value is string {
  return typeof value === 'string' && value.trim() !== '';
}

export function getMentionMenuItems(
  editor: MentionInserter,
  users: readonly MentionPerson[] = [],
  tasks: readonly MentionTask[] = [],
  spaces: readonly MentionSpace[] = [],
  documents: readonly MentionDoc[] = [],
  files: readonly MentionFile[] = [],
  filter: 'user' | 'content' = 'user',
  includeAssistant = false,
): MentionMenuItem[] {
  const spaceName = new Map(spaces.map((s) => [s.id, s.name ?? '']));
  const item = (title: string, group: MentionGroup, mention: MentionProps, subtext?: string): MentionMenuItem => ({
    title,
    group,
    subtext: subtext || undefined,
    mention,
    onItemClick: () => editor.insertMention(mention),
  });
  const items: MentionMenuItem[] = [];
  if (filter === 'user') {
    if (includeAssistant) {
      items.push(item(ASSISTANT_LABEL, 'AI', { type: 'ai', id: ASSISTANT_MENTION_ID, label: ASSISTANT_LABEL }, 'Ask Quorvane AI'));
    }
    for (const u of users) {
      if (!nonBlank(u.firstname) || !nonBlank(u.lastname)) continue;
      const label = `${u.firstname} ${u.lastname}`;
      items.push(item(label, 'People', { type: 'user', id: u.id, label }, u.email ?? undefined));
    }
    return items;
  }
  for (const t of tasks) {
    if (!nonBlank(t.name)) continue;
    const subtext = t.idCode || (t.project ? spaceName.get(t.project.id) : undefined);
    items.push(item(t.name, 'Tasks', { type: 'task', id: t.id, label: t.name }, subtext));
  }
  for (const s of spaces) {
    if (!nonBlank(s.name) || s.isPersonal) continue;
    const count = s.users?.length ?? 0;
    items.push(item(s.name, 'Spaces', { type: 'space', id: s.id, label: s.name }, count > 0 ? `${count} members` : undefined));
  }
  for (const d of documents) {
    if (!nonBlank(d.title)) continue;
    items.push(item(d.title, 'Docs', { type: 'doc', id: d.id, label: d.title }, d.project ? spaceName.get(d.project.id) : undefined));
  }
  for (const f of files) {
    if (!nonBlank(f.name)) continue;
    const subtext = (f.project ? spaceName.get(f.project.id) : undefined) || f.type || undefined;
    items.push(item(f.name, 'Files', { type: 'file', id: f.id, label: f.name }, subtext));
  }
  return items;
}

/**
 * The library's query matching, then at most three per group; "AI" is never cut and comes first,
 * the other groups keep the order in which they first appear.
 */
export function filterAndLimitMentionItems<T extends { title: string; aliases?: readonly string[]; group?: string }>(
  items: T[],
  query: string,
): T[] {
  const matched = filterSuggestionItems(items, query);
  const groups = new Map<string, T[]>();
  for (const it of matched) {
    const key = it.group ?? '';
    const list = groups.get(key) ?? [];
    list.push(it);
    groups.set(key, list);
  }
  const ai = groups.get('AI') ?? [];
  groups.delete('AI');
  return [...ai, ...[...groups.values()].flatMap((list) => list.slice(0, MAX_PER_GROUP))];
}
