import { SideMenuExtension } from '@blocknote/core/extensions';
import {
  DragHandleButton,
  RemoveBlockItem,
  SideMenu,
  AddBlockButton,
  useBlockNoteEditor,
  useComponentsContext,
  useExtensionState,
  type SideMenuProps,
} from '@blocknote/react';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { blockText, duplicateBlockTree, freshBlockId } from './block-actions';
import type { EditorAssist } from './editor-assist';
import type { QvBlock, QvEditor } from './schema';

function BlockMenu({ assist }: { assist?: EditorAssist }) {
  const { t } = useTranslation();
  const Components = useComponentsContext()!;
  const editor = useBlockNoteEditor() as unknown as QvEditor;
  const block = useExtensionState(SideMenuExtension, { editor, selector: (s) => s?.block }) as QvBlock | undefined;
  if (!block) return null;
  const Item = Components.Generic.Menu.Item;
  return (
    <Components.Generic.Menu.Dropdown className="bn-menu-dropdown bn-drag-handle-menu">
      {assist?.onAskAi ? (
        <Item className="bn-menu-item" onClick={() => assist.onAskAi?.(editor, block)}>
          {t('editor.side.askAi', 'Ask AI')}
        </Item>
      ) : null}
      {assist?.onDictate ? (
        <Item className="bn-menu-item" onClick={() => assist.onDictate?.(editor, block)}>
          {t('editor.side.voice', 'Voice to Text')}
        </Item>
      ) : null}
      <Item
        className="bn-menu-item"
        onClick={() => {
          const text = blockText(block);
          if (text) void navigator.clipboard?.writeText(text).catch(() => undefined);
        }}
      >
        {t('editor.side.copy', 'Copy')}
      </Item>
      <Item
        className="bn-menu-item"
        onClick={() => {
          const current = editor.getBlock(block.id) ?? block;
          editor.insertBlocks([duplicateBlockTree(current, freshBlockId)], current.id, 'after');
        }}
      >
        {t('editor.side.duplicate', 'Duplicate')}
      </Item>
      <RemoveBlockItem>{t('editor.side.delete', 'Delete')}</RemoveBlockItem>
    </Components.Generic.Menu.Dropdown>
  );
}

/** The block side menu: add, drag, and per block Copy, Duplicate, Delete (and the assistant's entries when present). */
export function EditorSideMenu(props: SideMenuProps & { assist?: EditorAssist }) {
  const { assist, ...rest } = props;
  const Menu = useMemo(() => {
    const WithAssist = () => <BlockMenu assist={assist} />;
    return WithAssist;
  }, [assist]);
  return (
    <SideMenu {...rest}>
      <AddBlockButton />
      <DragHandleButton dragHandleMenu={Menu} />
    </SideMenu>
  );
}
