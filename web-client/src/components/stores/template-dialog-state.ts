import { create } from 'zustand';

export interface DraftState {
  key: string;
  name: string;
  icon: number;
}

/** A task row of a list template; a row copied from a list waits for confirmation before it belongs. */
export interface ListTemplateRow {
  key: string;
  name: string;
  /** The template task, once there is one. */
  taskId?: string;
  /** The list task a waiting row was copied from. */
  source?: Record<string, unknown>;
  confirmed: boolean;
}

export interface SpaceTemplateDraft {
  name: string;
  states: DraftState[];
  /** Editing an existing template. */
  templateId?: string;
  spaceId?: string;
}

export interface ListTemplateDraft {
  name: string;
  rows: ListTemplateRow[];
}

/** The template dialogs, mounted beside the active modal. */
export interface TemplateDialogState {
  space?: SpaceTemplateDraft;
  list?: ListTemplateDraft;
  openSpace: (draft: SpaceTemplateDraft) => void;
  openList: (draft: ListTemplateDraft) => void;
  close: () => void;
}

export const useTemplateDialogStore = create<TemplateDialogState>()((set) => ({
  space: undefined,
  list: undefined,
  openSpace: (draft) => set({ space: draft, list: undefined }),
  openList: (draft) => set({ list: draft, space: undefined }),
  close: () => set({ space: undefined, list: undefined }),
}));
