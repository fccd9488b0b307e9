import { dueDateCategory, type FilterType, type Task } from 'src/js/types';
import { filterItems } from 'src/utils/helpers/filter-items';
import { sortItems } from 'src/utils/helpers/sort-items';

export interface ColumnScope {
  stateProject?: string;
  duedate?: string;
  assignees?: string[];
  /** A list id, or `unassigned` for tasks in no list. */
  listId?: string | null;
}

/** The tasks a column shows, in the order shown. */
export function columnTasks(tasks: readonly Task[], scope: ColumnScope, filters: FilterType, now = new Date()): Task[] {
  const search = (filters.search ?? '').trim().toLowerCase();
  const shown = tasks.filter((task) => {
    if (!task?.stateProject?.id) return false;
    if (scope.stateProject && task.stateProject.id !== scope.stateProject) return false;
    if (scope.listId) {
      const list = task.sprint?.id ?? null;
      if (scope.listId === 'unassigned' ? list !== null : list !== scope.listId) return false;
    }
    if (scope.duedate && scope.duedate !== 'recently' && dueDateCategory(task.deadline, now) !== scope.duedate) return false;
    if (!filterItems(task, filters, now)) return false;
    if (search && !(task.name ?? '').toLowerCase().includes(search)) return false;
    return true;
  });
  return shown.sort((a, b) => sortItems(a, b, filters) || String(a.id).localeCompare(String(b.id)));
}
