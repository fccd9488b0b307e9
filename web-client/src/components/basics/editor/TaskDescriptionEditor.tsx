import type { Ref } from 'react';
import BlocknoteCollabEditor from './BlocknoteCollabEditor';
import type { CollabEditorHandle } from './CollabEditorView';
import { DRAFT_ROOM } from 'src/hooks/docs/draft-room';

export const NEW_TASK_ROOM = DRAFT_ROOM;

export interface TaskDescriptionEditorProps {
  taskId?: string | null;
  spaceId?: string | null;
  title?: string;
  initialContent?: string;
  onDraftState?: (state: string) => void;
  isMobile?: boolean;
  ref?: Ref<CollabEditorHandle>;
}

export default function TaskDescriptionEditor({ taskId, spaceId, title, initialContent, onDraftState, isMobile, ref }: TaskDescriptionEditorProps) {
  return (
    <BlocknoteCollabEditor
      id={taskId || NEW_TASK_ROOM}
      spaceId={spaceId}
      category="tasks"
      title={title}
      isMobile={isMobile}
      initialContent={initialContent}
      updateContent={onDraftState}
      ref={ref}
    />
  );
}
