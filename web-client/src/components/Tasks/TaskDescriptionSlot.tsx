import { TaskDescriptionEditor } from 'src/components/basics/editor';

export interface TaskDescriptionSlotProps {
  /** The saved task; none while the task is new (the editor then uses the private room `temp`). */
  taskId?: string | null;
  spaceId?: string | null;
  title?: string;
  /** A new task's draft state (base64 Yjs update), to send as `yjsState` with its creation. */
  onDraftState?: (state: string) => void;
}

/** The task's description: the collaborative editor whose room is the task id. */
export function TaskDescriptionSlot({ taskId, spaceId, title, onDraftState }: TaskDescriptionSlotProps) {
  return (
    <div className="qv-task-description" data-testid="task-description-slot" data-room={taskId || 'temp'}>
      <TaskDescriptionEditor taskId={taskId || null} spaceId={spaceId} title={title} onDraftState={taskId ? undefined : onDraftState} />
    </div>
  );
}
