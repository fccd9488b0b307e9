import { create } from 'zustand';

/**
 * The dashboard store: the frame's shared view state. Only what the live updates need so far:
 * the chat shown in the right-hand drawer.
 */
export interface DashboardState {
  /** The chat shown in the right-hand drawer. */
  chatId?: string;
  /** The drawer shows the agenda. */
  slidebar?: 'calendar';
  /** With an id opens that chat in the drawer (a chat and the agenda never share it); without one closes it. */
  setChat: (chatId?: string | null) => void;
}

export const useDashboardStore = create<DashboardState>()((set) => ({
  chatId: undefined,
  slidebar: undefined,
  setChat: (chatId) => set(chatId ? { chatId, slidebar: undefined } : { chatId: undefined }),
}));
