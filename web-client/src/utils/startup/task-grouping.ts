export type TaskGrouping = 'section' | 'duedate' | 'assignee';

/** The saved display settings of a space's task view live under this key. */
export function taskFiltersKey(spaceId: string): string {
  return `filters_${spaceId}_tasks`;
}

/**
 * How the route's tasks are grouped: by due date without a space, by section outside the tasks
 * view, else as saved for the space (section when nothing readable is saved).
 */
export function effectiveTaskGrouping(
  spaceId: string | undefined,
  category: string | undefined,
  storage: Pick<Storage, 'getItem'>,
): TaskGrouping {
  if (!spaceId) return 'duedate';
  if (category !== 'tasks') return 'section';
  try {
    const saved = JSON.parse(storage.getItem(taskFiltersKey(spaceId)) ?? 'null') as { group?: unknown } | null;
    const group = saved?.group;
    return group === 'duedate' || group === 'assignee' || group === 'section' ? group : 'section';
  } catch {
    return 'section';
  }
}
