import { useQuery } from '@apollo/client';
import { useMemo } from 'react';
import { GET_TASKS } from 'src/js/queries';
import type { BoardColumn, Task, TaskGrouping, User } from 'src/js/types';
import { useTaskStates } from './use-task-states';

export const DUE_DATE_COLUMNS = [
  { id: 'today', key: '1', name: 'Today', days: 0 },
  { id: 'next7days', key: '2', name: 'Next 7 Days', days: 7 },
  { id: 'overdue', key: '3', name: 'Overdue', days: -1 },
  { id: 'later', key: '4', name: 'Later', days: 14 },
  { id: 'unassigned', key: '5', name: 'No Due Date', days: null },
] as const;

export function midnightPlus(days: number, now = new Date()): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + days);
}

export function dueDateColumns(withUnassigned: boolean, now = new Date()): BoardColumn[] {
  return DUE_DATE_COLUMNS.filter((c) => withUnassigned || c.id !== 'unassigned').map((c, i) => ({
    __typename: 'StateProject' as const,
    id: c.id,
    value: c.name,
    position: i + 1,
    icon: 2,
    date: c.days === null ? null : midnightPlus(c.days, now).toISOString(),
  }));
}

export function assigneeColumnId(ids: readonly string[]): string {
  return ids.length ? [...ids].sort().join('-') : 'no-assignees';
}

/** One column per distinct set of assignees, in order of first appearance. */
export function assigneeColumns(tasks: readonly Task[], resolveUser: (id: string) => User | undefined): BoardColumn[] {
  const seen = new Map<string, BoardColumn>();
  for (const task of tasks) {
    const ids = [...new Set((task.users ?? []).map((u) => u.id))].sort();
    const id = assigneeColumnId(ids);
    if (seen.has(id)) continue;
    const users = ids.map((uid) => resolveUser(uid) ?? { id: uid });
    seen.set(id, {
      __typename: 'StateProject',
      id,
      value: ids.length ? users.map((u) => u.firstname || u.email || '').join(', ') : 'No Assignees',
      position: seen.size + 1,
      icon: 6,
      users: users as User[],
      ids,
    });
  }
  if (!seen.has('no-assignees')) {
    seen.set('no-assignees', { __typename: 'StateProject', id: 'no-assignees', value: 'No Assignees', position: seen.size + 1, icon: 6, users: [], ids: [] });
  }
  return [...seen.values()];
}

export function useTaskColumns(
  group: TaskGrouping,
  projectId: string | null | undefined,
  statesProjectId: string | null | undefined,
  resolveUser: (id: string) => User | undefined,
) {
  const { states, loading: statesLoading, refetch } = useTaskStates(statesProjectId);
  const recent = useQuery<{ getTasksNew: Task[] | null }>(GET_TASKS, {
    variables: { project: projectId ?? undefined, duedate: 'recently' },
    skip: group !== 'assignee',
  });
  const columns = useMemo<BoardColumn[]>(() => {
    if (group === 'duedate') return dueDateColumns(true);
    if (group === 'assignee') return assigneeColumns(recent.data?.getTasksNew ?? [], resolveUser);
    return states;
  }, [group, states, recent.data, resolveUser]);
  return {
    columns,
    sectionStates: states,
    loading: group === 'section' ? statesLoading : group === 'assignee' ? recent.loading : false,
    refetchColumns: group === 'assignee' ? recent.refetch : refetch,
  };
}
