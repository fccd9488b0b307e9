import { EmbedTab, FilePanel, useComponentsContext, useDictionary, type FilePanelProps } from '@blocknote/react';
import { useTranslation } from 'react-i18next';

function UploadUnavailable() {
  const { t } = useTranslation();
  const Components = useComponentsContext()!;
  return (
    <Components.FilePanel.TabPanel className="bn-tab-panel">
      <p className="qv-editor-upload-off" data-testid="editor-upload-unavailable">
        {t(
          'editor.upload.unavailable',
          'Uploading is not available on this server. Paste a link to the file under "Embed" instead.',
        )}
      </p>
    </Components.FilePanel.TabPanel>
  );
}

/** With uploads the library's panel; without them "Embed" first and an "Upload" tab that says why. */
export function EditorFilePanel({ blockId, uploads }: FilePanelProps & { uploads: boolean }) {
  const dict = useDictionary();
  if (uploads) return <FilePanel blockId={blockId} />;
  return (
    <FilePanel
      blockId={blockId}
      defaultOpenTab={dict.file_panel.embed.title}
      tabs={[
        { name: dict.file_panel.embed.title, tabPanel: <EmbedTab blockId={blockId} /> },
        { name: dict.file_panel.upload.title, tabPanel: <UploadUnavailable /> },
      ]}
    />
  );
}
