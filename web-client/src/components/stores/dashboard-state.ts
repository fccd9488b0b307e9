import { create } from 'zustand';
import { useChatStore } from './chat-state';
import { readStoredWidth, SIDEBAR_WIDTH, SLIDEBAR_WIDTH, writeStoredWidth } from './stored-width';

/** A picture, video or file shown in the gallery without a stored file behind it. */
export interface GalleryCustomItem {
  src: string;
  alt?: string;
  name?: string;
  type?: string;
}

export interface GalleryState {
  fileId?: string | null;
  /** The chat values a gallery opened from a conversation steps through. */
  category?: unknown;
  customItems?: GalleryCustomItem[];
  customIndex?: number;
}

export interface ModalState {
  type: string;
  file?: unknown;
}

export type FolderProcess = 'moving' | 'duplicating';

/** The frame's shared view state: modal, gallery, drawer, panel widths and pending hand-overs. */
export interface DashboardState {
  chatId?: string;
  gallery?: GalleryState;
  modal?: ModalState;
  isSidebarActive: boolean;
  step: number;
  slidebar?: 'calendar';
  slidebarWidth: number;
  sidebarWidth: number;
  pendingAiMessage?: string;
  pendingAiChatId?: string;
  processingFolders: Record<string, FolderProcess>;

  setChat: (chatId?: string | null) => void;
  setGallery: (fileId?: string | null, category?: unknown) => void;
  setGalleryCustom: (items: GalleryCustomItem[], startIndex?: number) => void;
  closeGallery: () => void;
  setModal: (type?: string | null, file?: unknown) => void;
  setIsSidebarActive: (active: boolean) => void;
  setStep: (step: number) => void;
  setSlidebar: (slidebar?: 'calendar' | null) => void;
  setSlidebarWidth: (width: number) => void;
  setSidebarWidth: (width: number) => void;
  setPendingAiMessage: (message?: string | null, chatId?: string | null) => void;
  setFolderProcessing: (folderId: string, action?: FolderProcess | null) => void;
}

export const useDashboardStore = create<DashboardState>()((set) => ({
  chatId: undefined,
  gallery: undefined,
  modal: undefined,
  isSidebarActive: true,
  step: 0,
  slidebar: undefined,
  slidebarWidth: readStoredWidth(SLIDEBAR_WIDTH),
  sidebarWidth: readStoredWidth(SIDEBAR_WIDTH),
  pendingAiMessage: undefined,
  pendingAiChatId: undefined,
  processingFolders: {},

  // A chat and the agenda never share the drawer.
  setChat: (chatId) => set(chatId ? { chatId, slidebar: undefined } : { chatId: undefined }),
  setGallery: (fileId, category) => set({ gallery: { fileId: fileId ?? undefined, category } }),
  setGalleryCustom: (items, startIndex = 0) => set({ gallery: { customItems: items, customIndex: startIndex } }),
  closeGallery: () => set({ gallery: undefined }),
  setModal: (type, file) => set({ modal: type ? { type, file } : undefined }),
  setIsSidebarActive: (active) => set({ isSidebarActive: active }),
  setStep: (step) => set({ step }),
  setSlidebar: (slidebar) => {
    if (slidebar) {
      useChatStore.getState().setActiveThread(undefined);
      set({ slidebar, chatId: undefined });
      return;
    }
    set({ slidebar: undefined });
  },
  setSlidebarWidth: (width) => set({ slidebarWidth: writeStoredWidth(width, SLIDEBAR_WIDTH) }),
  setSidebarWidth: (width) => set({ sidebarWidth: writeStoredWidth(width, SIDEBAR_WIDTH) }),
  setPendingAiMessage: (message, chatId) =>
    set({ pendingAiMessage: message ?? undefined, pendingAiChatId: chatId ?? undefined }),
  setFolderProcessing: (folderId, action) =>
    set((state) => {
      const next = { ...state.processingFolders };
      if (action) next[folderId] = action;
      else delete next[folderId];
      return { processingFolders: next };
    }),
}));
