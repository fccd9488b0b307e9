import type { DueDateCategory } from './enums';
import type { DateTime } from './scalars';

function startOfDay(d: Date, plusDays = 0): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + plusDays);
}

/**
 * The due-date column of a task, in local time, tested in this order: no
 * deadline; before today; on today's date; after now up to and including the
 * midnight that begins the seventh day from today; after that midnight.
 */
export function dueDateCategory(
  deadline: DateTime | Date | null | undefined,
  now: Date = new Date(),
): DueDateCategory {
  if (deadline === null || deadline === undefined || deadline === '') return 'unassigned';
  const due = deadline instanceof Date ? deadline : new Date(deadline);
  const time = due.getTime();
  if (Number.isNaN(time)) return 'unassigned';
  const today = startOfDay(now);
  if (time < today.getTime()) return 'overdue';
  if (time < startOfDay(now, 1).getTime()) return 'today';
  const weekEnd = startOfDay(now, 7).getTime();
  if (time > now.getTime() && time <= weekEnd) return 'next7days';
  if (time > weekEnd) return 'later';
  return 'unassigned';
}
