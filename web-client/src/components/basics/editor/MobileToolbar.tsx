import {
  FormattingToolbar,
  getFormattingToolbarItems,
  useBlockNoteEditor,
  useComponentsContext,
  type FormattingToolbarProps,
} from '@blocknote/react';
import { FileAudio, FileImage, FileVideo, Paperclip, Table } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { mobileInsertBlock, type MobileInsert } from './mobile-insert';
import type { QvEditor } from './schema';

const INSERTS: [MobileInsert, string, string, ReactNode][] = [
  ['table', 'editor.mobile.table', 'Table', <Table key="t" size={16} />],
  ['image', 'editor.mobile.image', 'Image', <FileImage key="i" size={16} />],
  ['video', 'editor.mobile.video', 'Video', <FileVideo key="v" size={16} />],
  ['audio', 'editor.mobile.audio', 'Audio', <FileAudio key="a" size={16} />],
  ['file', 'editor.mobile.file', 'File', <Paperclip key="f" size={16} />],
];

/** The formatting toolbar docked above the on-screen keyboard, with block inserts at its end. */
export function MobileToolbar(props: FormattingToolbarProps) {
  const { t } = useTranslation();
  const Components = useComponentsContext()!;
  const editor = useBlockNoteEditor() as unknown as QvEditor;
  return (
    <FormattingToolbar {...props}>
      {getFormattingToolbarItems()}
      {INSERTS.map(([kind, key, text, icon]) => (
        <Components.FormattingToolbar.Button
          key={kind}
          className="bn-button"
          label={t(key, text)}
          mainTooltip={t(key, text)}
          icon={icon}
          onClick={() => {
            const current = editor.getTextCursorPosition().block;
            // eslint-disable-next-line @typescript-eslint/no-explicit-any
            editor.insertBlocks([mobileInsertBlock(kind) as any], current, 'after');
          }}
        />
      ))}
    </FormattingToolbar>
  );
}
