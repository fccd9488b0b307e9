// Room name → mounted editor, so that version history can restore through the live editor and
// let the change travel to the other clients like any edit.

const liveEditors = new Map<string, unknown>();

export function registerLiveEditor(room: string, editor: unknown): void {
  liveEditors.set(room, editor);
}

/** Removes the entry only when it is still that editor: a remount may have replaced it. */
export function unregisterLiveEditor(room: string, editor: unknown): void {
  if (liveEditors.get(room) === editor) liveEditors.delete(room);
}

export function getLiveEditor<E = unknown>(room: string): E | undefined {
  return liveEditors.get(room) as E | undefined;
}
