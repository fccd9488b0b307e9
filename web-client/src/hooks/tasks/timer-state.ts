import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';

export interface TimedTask {
  id: string;
  name?: string | null;
  color?: string | null;
}

/** Time that was tracked and must be saved as an entry of `taskId`. */
export interface PendingEntry {
  taskId: string;
  /** Whole seconds, at least 1. */
  duration: number;
  /** ISO instant the timer was first started. */
  startTime: string;
}

export interface TimerState {
  activeTask: TimedTask | null;
  /** Last start or resume (ms since 1970); null while paused or stopped. */
  startTime: number | null;
  /** First start of this timer (ms); the saved entry begins here. */
  firstStartTime: number | null;
  /** Milliseconds accumulated before `startTime`. */
  elapsedTime: number;
  isRunning: boolean;
  /** Starts afresh on `task`; the tracked time of another task is handed back to be saved. */
  startTimer: (task: TimedTask, now?: number) => PendingEntry | null;
  pauseTimer: (now?: number) => void;
  resumeTimer: (now?: number) => void;
  /** Clears the timer and hands back its tracked time, running or paused. */
  stopTimer: (now?: number) => PendingEntry | null;
  /** Clears everything without an entry (used once the user chose to discard). */
  resetTimer: () => void;
}

const CLEARED = { activeTask: null, startTime: null, firstStartTime: null, elapsedTime: 0, isRunning: false };

export function runningMs(state: Pick<TimerState, 'elapsedTime' | 'startTime' | 'isRunning'>, now = Date.now()): number {
  return state.elapsedTime + (state.isRunning && state.startTime !== null ? Math.max(0, now - state.startTime) : 0);
}

function pending(state: TimerState, now: number): PendingEntry | null {
  if (!state.activeTask) return null;
  const duration = Math.floor(runningMs(state, now) / 1000);
  if (duration < 1) return null;
  const start = state.firstStartTime ?? state.startTime ?? now - duration * 1000;
  return { taskId: state.activeTask.id, duration, startTime: new Date(start).toISOString() };
}

export const useTimerStore = create<TimerState>()(
  persist(
    (set, get) => ({
      ...CLEARED,
      startTimer: (task, now = Date.now()) => {
        const state = get();
        if (state.activeTask?.id === task.id && state.isRunning) return null;
        const handOver = state.activeTask && state.activeTask.id !== task.id ? pending(state, now) : null;
        if (state.activeTask?.id === task.id) {
          // A paused timer of the same task carries on rather than losing its time.
          set({ startTime: now, isRunning: true, activeTask: { ...task } });
          return null;
        }
        set({ activeTask: { id: task.id, name: task.name, color: task.color }, startTime: now, firstStartTime: now, elapsedTime: 0, isRunning: true });
        return handOver;
      },
      pauseTimer: (now = Date.now()) => {
        const state = get();
        if (!state.isRunning || state.startTime === null) return;
        set({ elapsedTime: state.elapsedTime + Math.max(0, now - state.startTime), startTime: null, isRunning: false });
      },
      resumeTimer: (now = Date.now()) => {
        const state = get();
        if (!state.activeTask || state.isRunning) return;
        set({ startTime: now, isRunning: true });
      },
      stopTimer: (now = Date.now()) => {
        const out = pending(get(), now);
        set({ ...CLEARED });
        return out;
      },
      resetTimer: () => set({ ...CLEARED }),
    }),
    {
      name: 'timer-storage',
      storage: createJSONStorage(() => localStorage),
      partialize: ({ activeTask, startTime, firstStartTime, elapsedTime, isRunning }) => ({
        activeTask,
        startTime,
        firstStartTime,
        elapsedTime,
        isRunning,
      }),
    },
  ),
);
