import { createContext, useContext } from 'react';
import type { FilterType, Project, StateType, Task, TaskGrouping, User } from 'src/js/types';
import type { TaskEdit } from 'src/hooks/tasks/use-task-update';

/** What every column and card of one tasks screen shares. */
export interface BoardContextValue {
  projectId: string | null;
  /** The space new tasks go to (the route's, else the personal space). */
  targetSpaceId: string | null;
  listId: string | null;
  group: TaskGrouping;
  filters: FilterType;
  sectionStates: StateType[];
  me: User | null;
  resolveTask: (task: Task) => Task;
  resolveSpace: (id: string | null | undefined) => Project | undefined;
  updateTask: (variables: TaskEdit) => unknown;
  hiddenScope: string;
}

export const BoardContext = createContext<BoardContextValue | null>(null);

export function useBoard(): BoardContextValue {
  const value = useContext(BoardContext);
  if (!value) throw new Error('useBoard outside a tasks screen');
  return value;
}
