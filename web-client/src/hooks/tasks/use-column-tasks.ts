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
  // A list restored from the cache may hold several pages already.
  const cachedPages = Math.max(1, Math.floor((data?.getTasksNew?.length ?? 0) / TASKS_PAGE_SIZE));
  const [paging, setPaging] = useState({ identity, pages: cachedPages, endedAt: null as number | null });
  const guard = useRef(false);
  if (paging.identity !== identity) setPaging({ identity, pages: cachedPages, endedAt: null });

  const rawTasks = useMemo(() => data?.getTasksNew ?? [], [data]);
  // A refetch of the first page (a reconnection, a prefetch) starts the cached list again; the
  // pages counted here must follow, or the next page would skip the ones that were dropped.
  const loadedPages = Math.min(paging.pages, Math.floor(rawTasks.length / TASKS_PAGE_SIZE));
  const ended = paging.endedAt !== null && rawTasks.length >= paging.endedAt;
  const firstPageShort = !loading && rawTasks.length < TASKS_PAGE_SIZE;
  const hasMore = !ended && !firstPageShort && rawTasks.length >= TASKS_PAGE_SIZE;

  const loadMore = useCallback(async () => {
    if (guard.current || !hasMore || skip) return;
    guard.current = true;
    try {
      const { data: page } = await fetchMore({ variables: { ...variables, skip: loadedPages * TASKS_PAGE_SIZE } });
      const rows = page?.getTasksNew ?? [];
      const pages = rows.length ? loadedPages + 1 : loadedPages;
      setPaging((p) => (p.identity !== identity ? p : { identity, pages, endedAt: rows.length < TASKS_PAGE_SIZE ? loadedPages * TASKS_PAGE_SIZE + rows.length : null }));
    } catch {
      // The column stays as it was; the next attempt asks for the same page.
    } finally {
      guard.current = false;
    }
  }, [hasMore, skip, fetchMore, variables, loadedPages, identity]);

  const tasks = useMemo(() => {
    const resolved = resolveTask ? rawTasks.map(resolveTask) : rawTasks;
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
