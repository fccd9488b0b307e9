import { NetworkStatus, useQuery } from '@apollo/client';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { GET_TASKS } from 'src/js/queries';
import type { FilterType, Task } from 'src/js/types';
import { columnTasks, type ColumnScope } from './column-filter';

export const TASKS_PAGE_SIZE = 10;

export interface UseColumnTasksOptions extends ColumnScope {
  projectId?: string | null;
  filters: FilterType;
  skip?: boolean;
  sort?: string;
  sortDirection?: string;
  resolveTask?: (task: Task) => Task;
}

// Each cached task resolved once per resolver: a page loaded keeps the tasks already shown
// the same objects, so their rows, memoized on the task, are not drawn again.
const resolvedTasks = new WeakMap<(task: Task) => Task, WeakMap<Task, Task>>();

function resolvedOnce(resolveTask: (task: Task) => Task, task: Task): Task {
  let byTask = resolvedTasks.get(resolveTask);
  if (!byTask) resolvedTasks.set(resolveTask, (byTask = new WeakMap()));
  let resolved = byTask.get(task);
  if (!resolved) byTask.set(task, (resolved = resolveTask(task)));
  return resolved;
}

/** One column's tasks, loaded page by page once the column is near the screen. */
export function useColumnTasks({ projectId, stateProject, duedate, assignees, listId, filters, skip = false, sort, sortDirection, resolveTask }: UseColumnTasksOptions) {
  const variables = useMemo(
    () => ({
      project: projectId ?? undefined,
      stateProject,
      duedate,
      assignees,
      first: TASKS_PAGE_SIZE,
      skip: 0,
      sort,
      sortDirection,
    }),
    [projectId, stateProject, duedate, assignees, sort, sortDirection],
  );
  const { data, loading, fetchMore, refetch, networkStatus } = useQuery<{ getTasksNew: Task[] | null }>(GET_TASKS, {
    variables,
    skip,
    notifyOnNetworkStatusChange: true,
  });
  const identity = JSON.stringify([projectId, stateProject, duedate, assignees, sort, sortDirection]);
  // `endedAt`: how many tasks were listed when a short page marked the end.
  const [paging, setPaging] = useState({ identity, endedAt: null as number | null });
  const guard = useRef(false);
  if (paging.identity !== identity) setPaging({ identity, endedAt: null });

  const rawTasks = useMemo(() => data?.getTasksNew ?? [], [data]);
  // The pages loaded are the ones the cached list holds: every view of this column shares that
  // list, and a refetch of the first page (a reconnection, a prefetch) starts it again. A count
  // of its own would skip the pages a refetch dropped, or ask again for pages another view of
  // the column had already loaded.
  const loadedPages = Math.floor(rawTasks.length / TASKS_PAGE_SIZE);
  const ended = paging.endedAt !== null && rawTasks.length >= paging.endedAt;
  const firstPageShort = !loading && rawTasks.length < TASKS_PAGE_SIZE;
  const hasMore = !ended && !firstPageShort && rawTasks.length >= TASKS_PAGE_SIZE;

  const loadMore = useCallback(async () => {
    if (guard.current || !hasMore || skip) return;
    guard.current = true;
    try {
      const { data: page } = await fetchMore({ variables: { ...variables, skip: loadedPages * TASKS_PAGE_SIZE } });
      const rows = page?.getTasksNew ?? [];
      setPaging((p) => (p.identity !== identity ? p : { identity, endedAt: rows.length < TASKS_PAGE_SIZE ? loadedPages * TASKS_PAGE_SIZE + rows.length : null }));
    } catch {
      // The column stays as it was; the next attempt asks for the same page.
    } finally {
      guard.current = false;
    }
  }, [hasMore, skip, fetchMore, variables, loadedPages, identity]);

  const tasks = useMemo(() => {
    const resolved = resolveTask ? rawTasks.map((task) => resolvedOnce(resolveTask, task)) : rawTasks;
    return columnTasks(resolved, { stateProject, duedate, listId }, filters);
  }, [rawTasks, resolveTask, stateProject, duedate, listId, filters]);

  useEffect(() => () => void (guard.current = false), []);

  return {
    tasks,
    rawTasks,
    loading: loading && networkStatus !== NetworkStatus.fetchMore && rawTasks.length === 0,
    loadingMore: networkStatus === NetworkStatus.fetchMore,
    hasMore,
    loadMore,
    refetch,
  };
}
