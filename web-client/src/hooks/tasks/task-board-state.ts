import { create } from 'zustand';
import type { BoardColumn, StateType, Task } from 'src/js/types';

/**
 * What the board on screen shares with its cards: each column's shown tasks (for drops and
 * the dialog's previous/next arrows), subtask counts and the selection, held outside the
 * cards' rendering so a card reads them without re-deriving anything.
 */
export interface TaskBoardState {
  projectId: string | null;
  /** The columns shown. */
  projectStates: BoardColumn[];
  /** The space's states whatever the grouping (the personal space's on all spaces). */
  sectionStates: StateType[];
  columnTasks: Record<string, Task[]>;
  subtaskCounts: Record<string, Record<string, number>>;
  selectedTaskById: Record<string, Task>;
  setBoard: (board: Partial<Pick<TaskBoardState, 'projectId' | 'projectStates' | 'sectionStates'>>) => void;
  publishColumn: (columnId: string, tasks: Task[] | null) => void;
  toggleSelected: (task: Task) => void;
  setSelection: (tasks: Task[]) => void;
  clearSelection: () => void;
  reset: () => void;
}

function countSubtasks(tasks: readonly Task[]): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const task of tasks) {
    const parent = task.parentTask?.id;
    if (parent) counts[parent] = (counts[parent] ?? 0) + 1;
  }
  return counts;
}

export const useTaskBoardStore = create<TaskBoardState>()((set) => ({
  projectId: null,
  projectStates: [],
  sectionStates: [],
  columnTasks: {},
  subtaskCounts: {},
  selectedTaskById: {},
  setBoard: (board) => set(board),
  publishColumn: (columnId, tasks) =>
    set((state) => {
      const columnTasks = { ...state.columnTasks };
      const subtaskCounts = { ...state.subtaskCounts };
      if (tasks) {
        columnTasks[columnId] = tasks;
        subtaskCounts[columnId] = countSubtasks(tasks);
      } else {
        delete columnTasks[columnId];
        delete subtaskCounts[columnId];
      }
      return { columnTasks, subtaskCounts };
    }),
  toggleSelected: (task) =>
    set((state) => {
      const next = { ...state.selectedTaskById };
      if (next[task.id]) delete next[task.id];
      else next[task.id] = task;
      return { selectedTaskById: next };
    }),
  setSelection: (tasks) => set({ selectedTaskById: Object.fromEntries(tasks.map((t) => [t.id, t])) }),
  clearSelection: () => set({ selectedTaskById: {} }),
  reset: () => set({ projectStates: [], sectionStates: [], columnTasks: {}, subtaskCounts: {}, selectedTaskById: {} }),
}));

/** Subtask count of a task among every loaded column. */
export function useSubtaskCount(taskId: string): number {
  return useTaskBoardStore((state) => {
    let total = 0;
    for (const counts of Object.values(state.subtaskCounts)) total += counts[taskId] ?? 0;
    return total;
  });
}
