import { useQuery } from '@apollo/client';
import { useCallback, useEffect, useState } from 'react';
import { useParams } from 'react-router';
import { BlocknoteCollab } from 'src/components/basics/editor';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { GET_WALL } from 'src/js/queries';
import { applyTheme } from 'src/tessel';
import { DARK_MODE_KEY } from 'src/utils/startup/theme';
import { darkModeSetting } from './dark-mode-setting';
import './doc-editor-page.css';
import { DRAFT_ROOM } from 'src/hooks/docs/draft-room';

export const NEW_DOCUMENT_ROOM = DRAFT_ROOM;
export const WEBVIEW_DATA_ID = 'webview-data';

/**
 * The editor alone, in its mobile layout, for a host application's web view: the host reads the
 * document's whole shared state (base64) from the hidden `webview-data` element after each change.
 */
export default function DocEditorPage() {
  const { docId } = useParams();
  const { user } = useCurrentUser();
  const [state, setState] = useState('[]');

  const dark = darkModeSetting(user?.settings);
  useEffect(() => {
    if (dark === null) return;
    applyTheme(dark ? 'dark' : 'light');
    try {
      window.localStorage.setItem(DARK_MODE_KEY, dark ? 'true' : 'false');
    } catch {
      // Storage can be refused inside a web view; the page keeps its colours anyway.
    }
  }, [dark]);

  const updateContent = useCallback((encoded: string) => setState(encoded), []);
  // A document's space is where files put into it are stored; a task's room has none here.
  const wall = useQuery<{ getWall: { project?: { id: string } | null } | null }>(GET_WALL, {
    variables: { id: docId },
    skip: !docId,
    errorPolicy: 'all',
    context: { silentError: true },
  });
  const spaceId = wall.data?.getWall?.project?.id ?? null;

  return (
    <main className="qv-doc-editor-page" data-testid="view-doc-editor">
      <BlocknoteCollab id={docId || NEW_DOCUMENT_ROOM} spaceId={spaceId} isMobile isFullPage updateContent={updateContent} />
      <div id={WEBVIEW_DATA_ID} hidden data-testid={WEBVIEW_DATA_ID}>
        {state}
      </div>
    </main>
  );
}
