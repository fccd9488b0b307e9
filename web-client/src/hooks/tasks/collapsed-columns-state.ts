import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';

export interface CollapsedColumnsState {
  /** Space id (`personal` on all spaces) → ids of the hidden columns. */
  hidden: Record<string, string[]>;
  toggleColumn: (spaceId: string, columnId: string) => void;
  isHidden: (spaceId: string, columnId: string) => boolean;
}

export const useCollapsedColumnsStore = create<CollapsedColumnsState>()(
  persist(
    (set, get) => ({
      hidden: {},
      toggleColumn: (spaceId, columnId) =>
        set((state) => {
          const current = new Set(state.hidden[spaceId] ?? []);
          if (current.has(columnId)) current.delete(columnId);
          else current.add(columnId);
          return { hidden: { ...state.hidden, [spaceId]: [...current] } };
        }),
      isHidden: (spaceId, columnId) => (get().hidden[spaceId] ?? []).includes(columnId),
    }),
    {
      name: 'collapsed-columns-storage',
      storage: createJSONStorage(() => localStorage),
      partialize: (state) => ({ hidden: state.hidden }),
      merge: (persisted, current) => {
        const hidden = (persisted as { hidden?: unknown } | undefined)?.hidden;
        if (!hidden || typeof hidden !== 'object') return current;
        const clean: Record<string, string[]> = {};
        for (const [space, ids] of Object.entries(hidden as Record<string, unknown>)) {
          if (Array.isArray(ids)) clean[space] = ids.filter((id): id is string => typeof id === 'string');
        }
        return { ...current, hidden: clean };
      },
    },
  ),
);
