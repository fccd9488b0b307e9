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
  const [paging, setPaging] = useState({ identity, pages: 1, ended: false });
  const guard = useRef(false);
  if (paging.identity !== identity) setPaging({ identity, pages: 1, ended: false });

  const rawTasks = useMemo(() => data?.getTasksNew ?? [], [data]);
  const firstPageShort = !loading && rawTasks.length < TASKS_PAGE_SIZE;
  const hasMore = !paging.ended && !firstPageShort && rawTasks.length >= TASKS_PAGE_SIZE;

  const loadMore = useCallback(async () => {
    if (guard.current || !hasMore || skip) return;
    guard.current = true;
    try {
      const { data: page } = await fetchMore({ variables: { ...variables, skip: paging.pages * TASKS_PAGE_SIZE } });
      const rows = page?.getTasksNew ?? [];
      setPaging((p) => (p.identity !== identity ? p : { identity, pages: rows.length ? p.pages + 1 : p.pages, ended: rows.length < TASKS_PAGE_SIZE }));
    } catch {
      // The column stays as it was; the next attempt asks for the same page.
    } finally {
      guard.current = false;
    }
  }, [hasMore, skip, fetchMore, variables, paging.pages, identity]);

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
