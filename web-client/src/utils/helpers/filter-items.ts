import type { FilterType } from 'src/js/types';
import { idOfRef, isFileLike, type ListItem } from './item-kind';

const COMPLETED_WINDOW_DAYS: Readonly<Record<string, number>> = { day: 1, week: 7, month: 30 };
const PRIORITY_FILTERS: Readonly<Record<string, number>> = { low: 0, normal: 1, high: 2, urgent: 3 };

function localMidnightDaysAgo(days: number, now: Date): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() - days);
}

/** Tasks finished before the completed-items window are left out. */
function insideCompletedWindow(item: ListItem, completed: string | undefined, now: Date): boolean {
  if (!completed || completed === 'all' || !('stateProject' in item)) return true;
  const stateName = typeof item.stateProject?.value === 'string' ? item.stateProject.value.toLowerCase() : '';
  if (stateName !== 'completed') return true;
  const days = COMPLETED_WINDOW_DAYS[completed];
  if (days === undefined) return true;
  const finished = item.completedAt ?? item.updatedAt;
  if (!finished) return false;
  const at = Date.parse(finished);
  return !Number.isNaN(at) && at >= localMidnightDaysAgo(days, now).getTime();
}

function fileFilter(item: ListItem, filter: string): boolean | undefined {
  const mime = String(item.type).toLowerCase();
  const image = mime.includes('image');
  const video = mime.includes('video');
  switch (filter) {
    case 'media':
      return image || video;
    case 'document':
      return !image && !video;
    case 'photo':
      return image;
    case 'video':
      return video;
    case 'pdf':
      return mime.includes('pdf');
    case 'text':
      return mime.includes('text');
    case 'story':
      return item.category === 'story';
    default:
      return undefined;
  }
}

function refersTo(item: ListItem, id: string): boolean {
  if (idOfRef(item.sprint) === id) return true;
  if (Array.isArray(item.tags) && item.tags.some((t: unknown) => idOfRef(t) === id)) return true;
  if (Array.isArray(item.users) && item.users.some((u: unknown) => idOfRef(u) === id)) return true;
  return idOfRef(item.author) === id || idOfRef(item.project) === id;
}

function passesFilter(item: ListItem, filter: string | undefined): boolean {
  if (!filter || filter === 'all') return true;
  if (filter === 'folder') return Boolean(item.folder);
  if (isFileLike(item)) {
    const byKind = fileFilter(item, filter);
    if (byKind !== undefined) return byKind;
  }
  if (filter in PRIORITY_FILTERS) return item.priority === PRIORITY_FILTERS[filter];
  return refersTo(item, filter);
}

/** Whether a task, file, document or folder is shown under the display settings. */
export function filterItems(item: ListItem, settings: FilterType | null | undefined, now: Date = new Date()): boolean {
  return insideCompletedWindow(item, settings?.completed, now) && passesFilter(item, settings?.filter);
}
