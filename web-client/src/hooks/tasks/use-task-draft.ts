import { useCallback, useEffect, useRef, useState } from 'react';
import type { Task, TrackingTime } from 'src/js/types';
import { uniqueEntries, useAddTimeEntry } from './use-add-time-entry';
import { useRemoveTimeEntry } from './use-remove-time-entry';
import { useTaskUpdate, type TaskEdit } from './use-task-update';

export type TaskDraft = Partial<Task> & { isUpdated?: boolean };

const REFERENCE_FIELDS = new Set(['stateProject', 'sprint', 'project', 'parentTask']);
const LIST_FIELDS = new Set(['users', 'tags', 'files']);

/** The variables of an edit: references become ids (a cleared list stays null). */
export function editVariables(id: string, changes: Partial<Task>): TaskEdit {
  const out: TaskEdit = { id };
  for (const [key, value] of Object.entries(changes)) {
    if (key === 'trackingTimes' || key === 'timeEntries' || key === 'isUpdated' || key === 'description') continue;
    if (REFERENCE_FIELDS.has(key)) out[key] = value && typeof value === 'object' ? (value as { id: string }).id : (value ?? null);
    else if (LIST_FIELDS.has(key)) out[key] = ((value as { id: string }[] | null) ?? []).map((v) => v.id);
    else if (key === 'length' && value) {
      const { __typename: _t, ...length } = value as Record<string, unknown>;
      out.length = length;
    } else out[key] = value;
  }
  return out;
}

/** Everything but the description, which stays with its editor while the dialog is open. */
function contentKey(task: Task | undefined): string {
  if (!task) return '';
  const { description: _d, yjsState: _y, ...rest } = task;
  return JSON.stringify(rest);
}

/**
 * The dialog's draft: for a saved task every edit is applied at once and sent, time entries
 * through their own operations; for a new task nothing is sent until it is created.
 */
export function useTaskDraft(saved: Task | undefined, initial: TaskDraft | undefined) {
  const [draft, setDraft] = useState<TaskDraft>(() => saved ?? initial ?? {});
  const lastSeen = useRef(contentKey(saved));
  const lastApplied = useRef(saved);
  const { updateTask } = useTaskUpdate();
  const { addTimeEntry } = useAddTimeEntry();
  const { removeTimeEntry } = useRemoveTimeEntry();

  useEffect(() => {
    const key = contentKey(saved);
    if (!saved || key === lastSeen.current) return;
    lastSeen.current = key;
    const before = lastApplied.current;
    lastApplied.current = saved;
    setDraft((current) => {
      // The name is typed into the draft and sent when its field is left: a change arriving from
      // elsewhere meanwhile must not replace what is being typed.
      const typing = before !== undefined && current.name !== before.name;
      return {
        ...saved,
        name: typing ? current.name : saved.name,
        description: current.description ?? saved.description,
        isUpdated: current.isUpdated,
      };
    });
  }, [saved]);

  const edit = useCallback(
    (changes: Partial<Task>) => {
      setDraft((current) => ({ ...current, ...changes, isUpdated: true }));
      if (!saved?.id) return;
      if (changes.trackingTimes) {
        const before = uniqueEntries(saved.trackingTimes);
        const after = uniqueEntries(changes.trackingTimes as TrackingTime[]);
        const beforeIds = new Set(before.map((e) => e.id));
        const afterIds = new Set(after.map((e) => e.id));
        for (const entry of after) {
          if (!beforeIds.has(entry.id)) {
            void addTimeEntry({ taskId: saved.id, duration: entry.duration ?? 0, description: entry.description, startTime: entry.startTime ?? new Date().toISOString(), id: entry.id });
          }
        }
        for (const entry of before) if (!afterIds.has(entry.id)) void removeTimeEntry(entry.id, saved.id);
      }
      const variables = editVariables(saved.id, changes);
      if (Object.keys(variables).length > 1) void updateTask(variables);
    },
    [saved, updateTask, addTimeEntry, removeTimeEntry],
  );

  return { draft, edit, setDraft };
}
