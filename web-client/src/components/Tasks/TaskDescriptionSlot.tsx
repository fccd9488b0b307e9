import { lazy, Suspense, type ComponentType } from 'react';

/**
 * Where the collaborative description editor goes. The room is the task id, `temp` while the
 * task is new; a new task's editor hands its state back so creation can seed the room.
 */
export interface TaskDescriptionEditorProps {
  roomId: string;
  /** The editor's document state (Yjs update, version 1) whenever it changes. */
  onYjsState?: (state: Uint8Array) => void;
  editable?: boolean;
}

type EditorModule = { default?: ComponentType<TaskDescriptionEditorProps>; BlocknoteCollab?: ComponentType<TaskDescriptionEditorProps> };

// The editor is built in its own folder; until it exists the slot shows the stored preview.
const editorModules = import.meta.glob<EditorModule>('../basics/editor/BlocknoteCollab.tsx');
const loadEditor = Object.values(editorModules)[0];
const Editor = loadEditor
  ? lazy(async () => {
      const mod = await loadEditor();
      const component = mod.BlocknoteCollab ?? mod.default;
      return { default: component ?? ((() => null) as ComponentType<TaskDescriptionEditorProps>) };
    })
  : null;

export function TaskDescriptionSlot({ roomId, onYjsState, preview }: TaskDescriptionEditorProps & { preview?: string | null }) {
  return (
    <div className="qv-task-description" data-testid="task-description-slot" data-room={roomId}>
      {Editor ? (
        <Suspense fallback={null}>
          <Editor roomId={roomId} onYjsState={onYjsState} editable />
        </Suspense>
      ) : (
        <div className="qv-task-description__preview">{preview}</div>
      )}
    </div>
  );
}

/** Yjs state as the wire's base64 text. */
export function yjsStateToWire(state: Uint8Array | null): string | undefined {
  if (!state?.length) return undefined;
  let binary = '';
  for (let i = 0; i < state.length; i += 1) binary += String.fromCharCode(state[i]);
  return btoa(binary);
}
