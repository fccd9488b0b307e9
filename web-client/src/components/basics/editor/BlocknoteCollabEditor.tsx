import '@blocknote/core/fonts/inter.css';
import '@blocknote/mantine/style.css';
import './editor.css';
import { useApolloClient } from '@apollo/client';
import { useCallback, useEffect, useMemo, useState, type Ref } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router';
import { useYjsProvider } from 'src/hooks/docs/use-yjs-provider';
import { noticeTooLarge } from 'src/hooks/files/too-large-notice';
import { collaborationRoom } from 'src/hooks/docs/use-yjs-provider-connect';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import { CollabEditorView, type CollabEditorHandle } from './CollabEditorView';
import { CollabSkeleton } from './CollabSkeleton';
import type { EditorAssist } from './editor-assist';
import { LoadFailedPanel } from './LoadFailedPanel';
import { readableAddress, uploadEditorFile, uploadsAvailable } from './upload';

export interface BlocknoteCollabProps {
  /** The record whose body this is: a document id, a task id, or `temp`. */
  id: string;
  spaceId?: string | null;
  /** Which kind of record `id` is (names the room by kind; unknown when left out); also tells the assistant. */
  category?: 'docs' | 'tasks';
  title?: string;
  isMobile?: boolean;
  isFullPage?: boolean;
  /** Called after every change with the room's whole state (a Yjs update, base64). */
  updateContent?: (state: string) => void;
  /** Markdown that seeds an empty room, once. */
  initialContent?: string;
  assist?: EditorAssist;
  ref?: Ref<CollabEditorHandle>;
}

const ROOM_KINDS = { docs: 'doc', tasks: 'task' } as const;

/**
 * Whether uploads work here, asked once; `null` while unknown. The editor waits for the answer
 * so it is created once, with or without its upload entry.
 */
function useUploadSupport(teamId: string | undefined): boolean | null {
  const client = useApolloClient();
  const [answer, setAnswer] = useState<{ teamId: string; available: boolean } | null>(null);
  useEffect(() => {
    if (!teamId) return undefined;
    let live = true;
    void uploadsAvailable(client, teamId).then((available) => {
      if (live) setAnswer({ teamId, available });
    });
    return () => {
      live = false;
    };
  }, [client, teamId]);
  if (!teamId) return false;
  return answer?.teamId === teamId ? answer.available : null;
}

/** The collaborative editor of one room: skeleton, failure panel, or the editor itself. */
export default function BlocknoteCollabEditor(props: BlocknoteCollabProps) {
  const { id, spaceId, category, title, isMobile, isFullPage, updateContent, initialContent, assist, ref } = props;
  const connection = useYjsProvider(collaborationRoom(category && ROOM_KINDS[category], id));
  const { provider, doc, user, isConnected, isSynced, hasSynced, loadFailed, retry } = connection;
  const client = useApolloClient();
  const { t } = useTranslation();
  const params = useParams();
  const routeSpace = spaceId ?? params.project ?? null;
  const teamId = cookieUser()?.teamId;
  const canUpload = useUploadSupport(teamId);

  const uploadFile = useMemo(() => {
    if (!canUpload || !teamId || !routeSpace) return undefined;
    return (file: File) =>
      uploadEditorFile(client, { teamId, spaceId: routeSpace, room: id }, file).catch((error: unknown) => {
        noticeTooLarge(t, error, file.name);
        throw error;
      });
  }, [canUpload, client, teamId, routeSpace, id, t]);

  const resolveFileUrl = useCallback((url: string) => readableAddress(client, url), [client]);

  const className = `qv-editor-frame${isFullPage ? ' qv-editor-frame--full' : ''}`;
  if (loadFailed) {
    return (
      <div className={className}>
        <LoadFailedPanel onRetry={retry} />
      </div>
    );
  }
  if (!provider || !doc || !user || !hasSynced || canUpload === null) {
    return (
      <div className={className}>
        <CollabSkeleton />
      </div>
    );
  }
  // Once the room has synchronised, a lost connection keeps the editor (selection, undo) mounted
  // read-only under an overlay instead of tearing it down; the shared document is kept.
  return (
    <div className={className} data-room={id}>
      <CollabEditorView
        key={provider.doc.guid}
        room={id}
        doc={doc}
        provider={provider}
        user={user}
        offline={!(isConnected && isSynced)}
        uploadFile={uploadFile}
        resolveFileUrl={resolveFileUrl}
        spaceId={routeSpace}
        isMobile={isMobile}
        initialContent={initialContent}
        updateContent={updateContent}
        assist={assist}
        category={category}
        title={title}
        handleRef={ref}
      />
    </div>
  );
}
