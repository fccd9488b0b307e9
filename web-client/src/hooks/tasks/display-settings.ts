import type { FilterType, TaskGrouping } from 'src/js/types';

export type DisplayKind = 'task' | 'file' | 'doc' | 'folder';

const SUFFIX: Record<DisplayKind, string> = { task: 'tasks', file: 'files', doc: 'docs', folder: 'files' };
const GROUPS: readonly TaskGrouping[] = ['section', 'assignee', 'duedate'];
const ORDERS = ['default', 'duedate', 'name', 'assignee', 'priority', 'sprint'];
const WINDOWS = ['all', 'day', 'week', 'month'];

/** `filters_<space or overview>_tasks` */
export function displayKey(spaceId: string | null | undefined, kind: DisplayKind = 'task'): string {
  return `filters_${spaceId || 'overview'}_${SUFFIX[kind]}`;
}

export function defaultDisplay(inSpace: boolean): Required<Omit<FilterType, 'search'>> & { search: string } {
  return {
    search: '',
    grid: inSpace,
    filter: 'all',
    group: inSpace ? 'section' : 'duedate',
    order: 'default',
    asc: true,
    completed: 'week',
  };
}

/** Stored values laid over the defaults; anything unreadable or out of range is ignored. */
export function readDisplay(storage: Pick<Storage, 'getItem'>, key: string, defaults: FilterType): FilterType {
  let stored: unknown;
  try {
    stored = JSON.parse(storage.getItem(key) ?? 'null');
  } catch {
    return { ...defaults };
  }
  if (!stored || typeof stored !== 'object') return { ...defaults };
  const s = stored as Record<string, unknown>;
  const out: FilterType = { ...defaults };
  if (typeof s.grid === 'boolean') out.grid = s.grid;
  if (typeof s.filter === 'string' && s.filter) out.filter = s.filter;
  if (typeof s.group === 'string' && GROUPS.includes(s.group as TaskGrouping)) out.group = s.group as TaskGrouping;
  if (typeof s.order === 'string' && ORDERS.includes(s.order)) out.order = s.order;
  if (typeof s.asc === 'boolean') out.asc = s.asc;
  if (typeof s.completed === 'string' && WINDOWS.includes(s.completed)) out.completed = s.completed;
  return out;
}

export function writeDisplay(storage: Pick<Storage, 'setItem'>, key: string, settings: FilterType): void {
  const { search: _search, ...kept } = settings;
  try {
    storage.setItem(key, JSON.stringify(kept));
  } catch {
    // A full or blocked storage only loses the preference.
  }
}

/**
 * What the screen applies: all spaces always group by due date and show a list; a space's
 * route without a category groups by state.
 */
export function effectiveDisplay(
  settings: FilterType,
  { inSpace, category, kind }: { inSpace: boolean; category?: string; kind: DisplayKind },
): FilterType {
  const defaults = defaultDisplay(inSpace);
  const out = { ...settings };
  if (!inSpace) out.group = 'duedate';
  else if (!category) out.group = 'section';
  const viewScreen = kind === 'task' ? category === 'tasks' : category === 'files';
  if (!viewScreen || (!inSpace && kind !== 'file')) out.grid = defaults.grid;
  return out;
}

/** The completed-task window a space keeps (the sidebar hides folders of tasks finished before it). */
export function readCompletedWindow(spaceId: string, kind: DisplayKind = 'task', storage: Pick<Storage, 'getItem'> = localStorage): string {
  return readDisplay(storage, displayKey(spaceId, kind), defaultDisplay(true)).completed ?? 'week';
}

export function differsFromDefaults(settings: FilterType, defaults: FilterType): boolean {
  return (['grid', 'filter', 'group', 'order', 'asc', 'completed'] as const).some((k) => settings[k] !== defaults[k]);
}
