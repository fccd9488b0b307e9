import { create } from 'zustand';
import type { Task } from 'src/js/types';

export interface TaskDialogPayload {
  /** A saved task. */
  id?: string;
  /** Initial values of a new task. */
  initial?: Partial<Task>;
  isTemplate?: boolean;
  onCreated?: (task: { id: string; name: string }) => void;
}

export interface TaskDialogState {
  payload: TaskDialogPayload | null;
  openTask: (payload: TaskDialogPayload) => void;
  closeTask: () => void;
}

/** The open task dialog (the dashboard's modal of type `task`). */
export const useTaskDialogStore = create<TaskDialogState>()((set) => ({
  payload: null,
  openTask: (payload) => set({ payload }),
  closeTask: () => set({ payload: null }),
}));
