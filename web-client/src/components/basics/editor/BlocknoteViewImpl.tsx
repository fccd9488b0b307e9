import '@blocknote/core/fonts/inter.css';
import '@blocknote/mantine/style.css';
import './editor.css';
import type { PartialBlock } from '@blocknote/core';
import { en as blockNoteEn } from '@blocknote/core/locales';
import { applyBlockNoteCSSVariablesFromTheme, BlockNoteView } from '@blocknote/mantine';
import { useCreateBlockNote } from '@blocknote/react';
import { useEffect, useMemo, useRef } from 'react';
import { editorTheme } from './editor-theme';
import { isAllowedLinkTarget } from './link-targets';
import { editorSchema } from './schema';
import { useDocumentScheme } from './use-document-scheme';

export interface BlocknoteViewProps {
  /** A body in the block JSON form (an array, or its JSON text). */
  blocks: unknown;
  editable?: boolean;
  className?: string;
}

function parseBlocks(blocks: unknown): PartialBlock[] | undefined {
  let value = blocks;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value);
    } catch {
      return [{ type: 'paragraph', content: value as string }];
    }
  }
  return Array.isArray(value) && value.length > 0 ? (value as PartialBlock[]) : undefined;
}

/** The editor's look and the page's colour scheme for a body that is only read (public pages, previews). */
export default function BlocknoteViewImpl({ blocks, editable = false, className }: BlocknoteViewProps) {
  const scheme = useDocumentScheme();
  const wrapper = useRef<HTMLDivElement | null>(null);
  const initialContent = useMemo(() => parseBlocks(blocks), [blocks]);
  const editor = useCreateBlockNote(
    {
      schema: editorSchema,
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      initialContent: initialContent as any,
      links: { isValidLink: isAllowedLinkTarget },
      dictionary: blockNoteEn,
    },
    [initialContent],
  );
  useEffect(() => {
    const container = wrapper.current?.querySelector<HTMLElement>('.bn-container');
    if (container) applyBlockNoteCSSVariablesFromTheme(editorTheme, container);
  }, [editor, scheme]);
  return (
    <div ref={wrapper} className={['qv-editor', 'qv-editor--view', className].filter(Boolean).join(' ')} data-testid="blocknote-view">
      <BlockNoteView editor={editor} editable={editable} theme={scheme} sideMenu={false} slashMenu={false} />
    </div>
  );
}
