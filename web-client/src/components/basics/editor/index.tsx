// The editor's public face. Everything heavy (the block editor library, Yjs, the Mantine
// components) lives in lazily loaded chunks behind these wrappers, so pages that never show an
// editor never load it.
import { lazy, Suspense, type ComponentProps } from 'react';
import { lazyWithRetry } from 'src/utils/helpers/lazy-with-retry';
import type { BlocknoteCollabProps } from './BlocknoteCollabEditor';
import type { BlocknoteViewProps } from './BlocknoteViewImpl';
import { CollabSkeleton } from './CollabSkeleton';

export type { BlocknoteCollabProps } from './BlocknoteCollabEditor';
export type { CollabEditorHandle } from './CollabEditorView';
export type { BlocknoteViewProps } from './BlocknoteViewImpl';
export type { EditorAssist } from './editor-assist';
export { registerLiveEditor, unregisterLiveEditor, getLiveEditor } from './live-editors';
export { MentionBadge, type MentionBadgeProps } from './mention/MentionBadge';
export type { MentionProps, MentionType } from './mention/mention-types';

const CollabChunk = lazy(lazyWithRetry(() => import('./BlocknoteCollabEditor')));
const ViewChunk = lazy(lazyWithRetry(() => import('./BlocknoteViewImpl')));
const TaskChunk = lazy(lazyWithRetry(() => import('./TaskDescriptionEditor')));

/** The collaborative editor of a document or task description (room = `id`). */
export function BlocknoteCollab(props: BlocknoteCollabProps) {
  return (
    <Suspense fallback={<CollabSkeleton />}>
      <CollabChunk {...props} />
    </Suspense>
  );
}

/** A block body shown with the editor's look, read-only unless `editable`. */
export function BlocknoteView(props: BlocknoteViewProps) {
  return (
    <Suspense fallback={<CollabSkeleton lines={3} />}>
      <ViewChunk {...props} />
    </Suspense>
  );
}

/**
 * The description of a task in the task dialog.
 *
 * - `taskId`: the task's id; leave it out for a task not created yet (room `temp`, private to
 *   this connection and never stored).
 * - `onDraftState`: for a new task, receives the draft's whole state (base64 Yjs update) after
 *   every change; send the last one as `yjsState` with `SetTask` so the task's room starts from it.
 * - `initialContent`: Markdown that fills an empty description once.
 */
export function TaskDescriptionEditor(props: ComponentProps<typeof TaskChunk>) {
  return (
    <Suspense fallback={<CollabSkeleton lines={3} />}>
      <TaskChunk {...props} />
    </Suspense>
  );
}
