import { create } from 'zustand';

/** The chat views' shared state: the thread open beside a conversation. */
export interface ChatState {
  activeThread?: string;
  setActiveThread: (messageId?: string | null) => void;
}

export const useChatStore = create<ChatState>()((set) => ({
  activeThread: undefined,
  setActiveThread: (messageId) => set({ activeThread: messageId || undefined }),
}));
