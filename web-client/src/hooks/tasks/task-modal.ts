import { useDashboardStore } from 'src/components/stores/dashboard-state';
import type { Task } from 'src/js/types';

export interface TaskDialogPayload {
  /** A saved task. */
  id?: string;
  /** Initial values of a new task. */
  initial?: Partial<Task>;
  isTemplate?: boolean;
  onCreated?: (task: { id: string; name: string }) => void;
}

type ModalFile = (Partial<Task> & { isTemplate?: boolean; onCreated?: TaskDialogPayload['onCreated']; aiTask?: Partial<Task> }) | null | undefined;

/**
 * The dashboard's modal of type `task`: `{ id }` opens a saved task; anything else holds the
 * initial values of a new one (with `isTemplate`, `onCreated` and `aiTask` beside them).
 */
export function payloadOf(file: unknown): TaskDialogPayload {
  const given = (file ?? {}) as NonNullable<ModalFile>;
  const { isTemplate, onCreated, aiTask, ...values } = given;
  const keys = Object.keys(values);
  if (typeof values.id === 'string' && keys.length === 1) return { id: values.id };
  return { initial: { ...values, ...(aiTask ?? {}) }, isTemplate: Boolean(isTemplate), onCreated };
}

function fileOf(payload: TaskDialogPayload): unknown {
  if (payload.id) return { id: payload.id };
  return { ...(payload.initial ?? {}), isTemplate: payload.isTemplate, onCreated: payload.onCreated };
}

export interface TaskModalState {
  payload: TaskDialogPayload | null;
  openTask: (payload: TaskDialogPayload) => void;
  closeTask: () => void;
}

function current(): TaskModalState {
  const modal = useDashboardStore.getState().modal;
  return { payload: modal?.type === 'task' ? payloadOf(modal.file) : null, openTask, closeTask };
}

function openTask(payload: TaskDialogPayload) {
  useDashboardStore.getState().setModal('task', fileOf(payload));
}

function closeTask() {
  if (useDashboardStore.getState().modal?.type === 'task') useDashboardStore.getState().setModal(null);
}

/** The open task dialog, read through the dashboard's modal. */
export function useTaskModal<T>(select: (state: TaskModalState) => T): T {
  const modal = useDashboardStore((s) => s.modal);
  if (modal?.type !== 'task') return select({ payload: null, openTask, closeTask });
  return select({ payload: payloadOf(modal.file), openTask, closeTask });
}
useTaskModal.getState = current;
