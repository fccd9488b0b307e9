import { useCallback } from 'react';
import { generateCuid } from 'src/js/types';
import { useTimerStore, type PendingEntry, type TimedTask } from './timer-state';
import { useAddTimeEntry } from './use-add-time-entry';

/**
 * The timer's commands for views: whatever time a stop or a switch to another task ends is
 * saved as an entry of the task it was tracked on, never dropped.
 */
export function useTimerActions() {
  const { addTimeEntry } = useAddTimeEntry();
  const save = useCallback(
    (entry: PendingEntry | null) =>
      entry ? addTimeEntry({ taskId: entry.taskId, duration: entry.duration, startTime: entry.startTime, id: generateCuid() }) : Promise.resolve(null),
    [addTimeEntry],
  );
  const start = useCallback((task: TimedTask) => save(useTimerStore.getState().startTimer(task)), [save]);
  const stop = useCallback(() => save(useTimerStore.getState().stopTimer()), [save]);
  const pause = useCallback(() => useTimerStore.getState().pauseTimer(), []);
  const resume = useCallback(() => useTimerStore.getState().resumeTimer(), []);
  return { start, stop, pause, resume };
}
