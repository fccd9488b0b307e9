import { create } from 'zustand';

/** The rail's passing state: which section is previewed, which click is on its way, the assistant selection. */
export interface RailState {
  preview?: string;
  /** Height of the hovered icon, for the pointer beside the panel. */
  previewTop?: number;
  pending?: string;
  /** Set by an assistant click; released by the next route change it did not cause itself. */
  askAi: boolean;
  askAiRoute?: string;
  setPreview: (section?: string, top?: number) => void;
  setPending: (section?: string) => void;
  setAskAi: (active: boolean, route?: string) => void;
}

export const useRailStore = create<RailState>()((set) => ({
  preview: undefined,
  previewTop: undefined,
  pending: undefined,
  askAi: false,
  askAiRoute: undefined,
  setPreview: (section, top) => set({ preview: section, previewTop: section ? top : undefined }),
  setPending: (section) => set({ pending: section }),
  setAskAi: (active, route) => set({ askAi: active, askAiRoute: active ? route : undefined }),
}));
