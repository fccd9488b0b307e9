import { POSITION_FIELD, PRIORITY_SORT_DEFAULT, type FilterType, type TaskGrouping } from 'src/js/types';
import { itemKind, type ListItem } from './item-kind';

const collator = new Intl.Collator();

function time(value: unknown, missing: number): number {
  const parsed = typeof value === 'string' && value ? Date.parse(value) : NaN;
  return Number.isNaN(parsed) ? missing : parsed;
}

function newerFirst(a: unknown, b: unknown): number {
  return time(b, 0) - time(a, 0);
}

function fullName(user: ListItem | null | undefined): string {
  if (!user) return '';
  return [user.firstname, user.lastname].filter(Boolean).join(' ');
}

function personName(item: ListItem): string {
  if (Array.isArray(item.users)) return fullName(item.users[0]);
  return fullName(item.author);
}

function label(item: ListItem): string {
  return item.name || item.title || 'Untitled';
}

function position(item: ListItem, group: TaskGrouping | undefined): number {
  const value = item[POSITION_FIELD[group ?? 'section'] ?? POSITION_FIELD.section];
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function byDefault(a: ListItem, b: ListItem, group: TaskGrouping | undefined): number {
  const kind = itemKind(a);
  if (kind === itemKind(b)) {
    if (kind === 'folder') return collator.compare(label(a), label(b));
    if (kind === 'file') return newerFirst(a.createdAt, b.createdAt);
    if (kind === 'doc') return newerFirst(a.updatedAt, b.updatedAt);
  }
  return position(a, group) - position(b, group);
}

function compare(a: ListItem, b: ListItem, settings: FilterType | null | undefined): number {
  switch (settings?.order ?? 'default') {
    case 'name':
    case 'title':
      return collator.compare(label(a), label(b));
    case 'type':
      return collator.compare(String(a.type ?? ''), String(b.type ?? ''));
    case 'uploaded':
      return newerFirst(a.createdAt, b.createdAt);
    case 'updated':
      return newerFirst(a.updatedAt, b.updatedAt);
    case 'duedate':
      // No deadline counts as the oldest possible, so such items go last.
      return time(b.deadline, Number.NEGATIVE_INFINITY) - time(a.deadline, Number.NEGATIVE_INFINITY) || 0;
    case 'assignee':
    case 'author':
      return collator.compare(personName(a), personName(b));
    case 'priority':
      return (a.priority ?? PRIORITY_SORT_DEFAULT) - (b.priority ?? PRIORITY_SORT_DEFAULT);
    case 'sprint':
      return collator.compare(String(a.sprint?.name ?? ''), String(b.sprint?.name ?? ''));
    case 'shared':
      return Number(Boolean(a.shared)) - Number(Boolean(b.shared));
    default:
      return byDefault(a, b, settings?.group);
  }
}

/** A comparison of two items by the display settings; reversed when `asc` is false. */
export function sortItems(a: ListItem, b: ListItem, settings?: FilterType | null): number {
  const result = compare(a, b, settings);
  return settings?.asc === false ? -result : result;
}
