import { useApolloClient } from '@apollo/client';
import { filterSuggestionItems } from '@blocknote/core/extensions';
import { en as blockNoteEn } from '@blocknote/core/locales';
import { applyBlockNoteCSSVariablesFromTheme, BlockNoteView } from '@blocknote/mantine';
import {
  ExperimentalMobileFormattingToolbarController,
  FilePanelController,
  getDefaultReactSlashMenuItems,
  SideMenuController,
  SuggestionMenuController,
  useCreateBlockNote,
  type DefaultReactSuggestionItem,
} from '@blocknote/react';
import { useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState, type Ref } from 'react';
import { useTranslation } from 'react-i18next';
import type { WebsocketProvider } from 'y-websocket';
import type * as Y from 'yjs';
import type { User } from 'src/js/types';
import { SpeechRecordingOverlay } from 'src/components/basics/speech/SpeechRecordingOverlay';
import { useDocumentDictation } from 'src/hooks/speech/use-document-dictation';
import { openWindow } from 'src/utils/helpers/open-window';
import { AiTool } from './AiTool';
import { askAbout, type AiAsk } from './ai-apply';
import { askOnSpace } from './ask-space';
import { isDocumentContentEmpty } from './empty-state';
import type { EditorAssist } from './editor-assist';
import { ASK_AI_DELAY_MS } from './editor-assist';
import { EditorFilePanel } from './EditorFilePanel';
import { EditorSideMenu } from './EditorSideMenu';
import { MobileToolbar } from './MobileToolbar';
import { editorTheme } from './editor-theme';
import { encodeRoomState } from './encode-state';
import { isAllowedLinkTarget, safeLinkTarget } from './link-targets';
import { registerLiveEditor, unregisterLiveEditor } from './live-editors';
import { loadContent, loadPeople } from './mention/load-mention-sources';
import { filterAndLimitMentionItems, getMentionMenuItems } from './mention/mention-items';
import type { MentionProps } from './mention/mention-types';
import { presenceColor, presenceName } from './presence';
import { editorSchema, type QvBlock, type QvEditor } from './schema';
import { useDocumentScheme } from './use-document-scheme';

export const DOCUMENT_FRAGMENT = 'document-store';
const CARET_AFTER_MENTION_MS = 10;

export interface CollabEditorHandle {
  focus: () => void;
  focusLastBlock: () => void;
}

export interface CollabEditorViewProps {
  room: string;
  doc: Y.Doc;
  provider: WebsocketProvider;
  user: User;
  /** Connection lost after the first sync: shown read-only under an overlay until it is back. */
  offline: boolean;
  uploadFile?: (file: File) => Promise<string>;
  /** The address a stored file is shown from (signed storage addresses). */
  resolveFileUrl?: (url: string) => Promise<string>;
  spaceId?: string | null;
  isMobile?: boolean;
  initialContent?: string;
  updateContent?: (state: string) => void;
  assist?: EditorAssist;
  /** For the assistant: which kind of item this body belongs to, and its title. */
  category?: 'docs' | 'tasks';
  title?: string;
  handleRef?: Ref<CollabEditorHandle>;
}

function openLinkSafely(event: MouseEvent): boolean {
  const anchor = (event.target as HTMLElement | null)?.closest?.('a');
  const href = anchor?.getAttribute('href') ?? '';
  if (isAllowedLinkTarget(href)) openWindow({ url: href });
  return true;
}

/** A link typed into the toolbar goes through the same filter as pasted ones; returns the undo. */
function guardLinkCreation(editor: QvEditor): () => void {
  const create = editor.createLink.bind(editor);
  const target = editor as { createLink: (url: string, text?: string) => void };
  target.createLink = (url: string, text?: string) => {
    const safe = safeLinkTarget(url);
    if (safe) create(safe, text);
  };
  return () => {
    target.createLink = create;
  };
}

/**
 * The text the assistant was asked about stays highlighted while the tool (which holds the
 * focus) is open, so the person sees what an answer would replace.
 */
function askedBlocksStyle(blockIds: string[]): string {
  const selectors = blockIds.map((id) => `.qv-editor [data-id="${CSS.escape(id)}"] > .bn-block-content .bn-inline-content`);
  return `${selectors.join(',\n')} { background: var(--qv-accent); color: var(--qv-white); }`;
}

/** The bound editor; mounted only once its room has synchronised, and kept while it reconnects. */
export function CollabEditorView(props: CollabEditorViewProps) {
  const { room, doc, provider, user, offline, uploadFile, resolveFileUrl, spaceId, isMobile, initialContent, updateContent, handleRef } = props;
  const { category, title } = props;
  const { t } = useTranslation();
  const client = useApolloClient();
  const scheme = useDocumentScheme();
  const wrapper = useRef<HTMLDivElement | null>(null);

  const placeholder = isMobile
    ? t('editor.placeholder.mobile', "Type '@' for people, '#' for tasks...")
    : t('editor.placeholder.desktop', "Write, press 'space' for AI, '/' for commands, '@' for people, '#' for tasks/docs...");

  const editor = useCreateBlockNote(
    {
      schema: editorSchema,
      collaboration: {
        provider,
        fragment: doc.getXmlFragment(DOCUMENT_FRAGMENT),
        user: { name: presenceName(user), color: presenceColor(user.id) },
        showCursorLabels: 'activity',
      },
      uploadFile,
      resolveFileUrl,
      links: { isValidLink: isAllowedLinkTarget, onClick: openLinkSafely },
      dictionary: {
        ...blockNoteEn,
        placeholders: { ...blockNoteEn.placeholders, default: placeholder, emptyDocument: placeholder },
      },
    },
    [provider, doc, uploadFile, resolveFileUrl],
  ) as unknown as QvEditor;

  useEffect(() => guardLinkCreation(editor), [editor]);

  // The assistant tool: opened on a block by the slash or side menu, unless the host brings its own.
  const [aiAsk, setAiAsk] = useState<AiAsk | null>(null);
  const openAiTool = useCallback((target: QvEditor, block: QvBlock) => {
    setAiAsk(askAbout(target.document, target.getBlock(block.id) ?? block));
  }, []);
  const closeAiTool = useCallback(() => setAiAsk(null), []);
  const dictation = useDocumentDictation(editor);
  const assist = useMemo<EditorAssist>(
    () => ({ onAskAi: props.assist?.onAskAi ?? openAiTool, onDictate: props.assist?.onDictate ?? dictation.start }),
    [props.assist, openAiTool, dictation.start],
  );

  // The desktop placeholder offers "press 'space' for AI": caught before the editor types it.
  useEffect(() => {
    const root = wrapper.current;
    const onAskAi = assist.onAskAi;
    if (!root || isMobile || offline || !onAskAi) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.target instanceof Node) || !editor.domElement?.contains(event.target)) return;
      if (askOnSpace(event, editor, (block) => onAskAi(editor, block))) event.stopPropagation();
    };
    root.addEventListener('keydown', onKeyDown, true);
    return () => root.removeEventListener('keydown', onKeyDown, true);
  }, [editor, assist, isMobile, offline]);

  useEffect(() => {
    registerLiveEditor(room, editor);
    return () => unregisterLiveEditor(room, editor);
  }, [room, editor]);

  // Seed an empty room once from Markdown; a room with content is never touched.
  const seeded = useRef(false);
  useEffect(() => {
    if (seeded.current || !initialContent?.trim()) return;
    seeded.current = true;
    if (!isDocumentContentEmpty(editor.document)) return;
    const blocks = editor.tryParseMarkdownToBlocks(initialContent);
    if (blocks.length > 0) editor.replaceBlocks(editor.document, blocks);
  }, [editor, initialContent]);

  useEffect(() => {
    if (!updateContent) return undefined;
    const onUpdate = () => updateContent(encodeRoomState(doc));
    doc.on('update', onUpdate);
    onUpdate();
    return () => doc.off('update', onUpdate);
  }, [doc, updateContent]);

  // The library picks light or dark from the system when given a theme object, so the scheme
  // is passed by name and our colours are laid over it.
  useEffect(() => {
    const container = wrapper.current?.querySelector<HTMLElement>('.bn-container');
    if (container) applyBlockNoteCSSVariablesFromTheme(editorTheme, container);
    if (editor.portalElement) applyBlockNoteCSSVariablesFromTheme(editorTheme, editor.portalElement);
  }, [editor, scheme]);

  useImperativeHandle(
    handleRef,
    () => ({
      focus: () => editor.focus(),
      focusLastBlock: () => {
        const blocks = editor.document;
        const last = blocks[blocks.length - 1];
        if (last) editor.setTextCursorPosition(last, 'end');
        editor.focus();
      },
    }),
    [editor],
  );

  const insertMention = useCallback(
    (mention: MentionProps) => {
      editor.insertInlineContent([{ type: 'mention', props: mention }, ' ']);
      setTimeout(() => editor.focus(), CARET_AFTER_MENTION_MS);
    },
    [editor],
  );
  const inserter = useMemo(() => ({ insertMention }), [insertMention]);

  const peopleItems = useCallback(
    async (query: string) => {
      const { users, includeAssistant } = await loadPeople(client, spaceId);
      return filterAndLimitMentionItems(getMentionMenuItems(inserter, users, [], [], [], [], 'user', includeAssistant), query);
    },
    [client, spaceId, inserter],
  );
  const contentItems = useCallback(
    async (query: string) => {
      const { tasks, spaces, documents, files } = await loadContent(client, spaceId);
      return filterAndLimitMentionItems(getMentionMenuItems(inserter, [], tasks, spaces, documents, files, 'content', false), query);
    },
    [client, spaceId, inserter],
  );

  const slashItems = useCallback(
    async (query: string) => {
      const extra: DefaultReactSuggestionItem[] = [];
      const block = editor.getTextCursorPosition().block;
      if (assist?.onAskAi) {
        extra.push({
          title: t('editor.slash.askAi', 'Ask Quorvane AI'),
          subtext: t('editor.slash.askAiSub', 'Generate content with AI'),
          group: 'AI',
          aliases: ['ai', 'askai', 'quorvane'],
          onItemClick: () => setTimeout(() => assist.onAskAi?.(editor, block), ASK_AI_DELAY_MS),
        });
      }
      if (assist?.onDictate) {
        extra.push({
          title: t('editor.slash.voice', 'Voice to Text'),
          subtext: t('editor.slash.voiceSub', 'Transcribing...'),
          group: 'AI',
          aliases: ['voice', 'speech', 'microphone', 'mic', 'stt', 'dictate'],
          onItemClick: () => assist.onDictate?.(editor, block),
        });
      }
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      return filterSuggestionItems([...extra, ...getDefaultReactSlashMenuItems(editor as any)], query);
    },
    [editor, assist, t],
  );

  const uploads = uploadFile !== undefined;
  const FilePanelView = useCallback((p: { blockId: string }) => <EditorFilePanel blockId={p.blockId} uploads={uploads} />, [uploads]);
  const SideMenuView = useCallback((p: object) => <EditorSideMenu {...p} assist={assist} />, [assist]);

  return (
    <div ref={wrapper} className={`qv-editor${isMobile ? ' qv-editor--mobile' : ''}`} data-testid="collab-editor" data-offline={offline}>
      <BlockNoteView
        editor={editor}
        editable={!offline}
        theme={scheme}
        slashMenu={false}
        sideMenu={false}
        filePanel={false}
        formattingToolbar={!isMobile}
      >
        <SuggestionMenuController triggerCharacter="/" getItems={slashItems} />
        <SuggestionMenuController triggerCharacter="@" getItems={peopleItems} />
        <SuggestionMenuController triggerCharacter="#" getItems={contentItems} />
        <SideMenuController sideMenu={SideMenuView} />
        <FilePanelController filePanel={FilePanelView} />
        {isMobile ? <ExperimentalMobileFormattingToolbarController formattingToolbar={MobileToolbar} /> : null}
      </BlockNoteView>
      {aiAsk?.target.mode === 'replace' ? <style>{askedBlocksStyle(aiAsk.target.blockIds)}</style> : null}
      {aiAsk && !offline ? (
        <AiTool
          editor={editor}
          ask={aiAsk}
          close={closeAiTool}
          title={title}
          itemId={room === 'temp' ? null : room}
          spaceId={spaceId}
          category={category ?? 'docs'}
          inTask={category === 'tasks'}
        />
      ) : null}
      <SpeechRecordingOverlay
        floating
        showSegments={false}
        state={dictation.speech.state}
        onStop={() => void dictation.speech.stopRecording()}
        onCancel={dictation.speech.cancelRecording}
        onAccept={dictation.speech.acceptTranscript}
        onDiscard={dictation.speech.discardTranscript}
        onLanguageChange={dictation.speech.setLanguage}
      />
      {offline ? (
        <div className="qv-editor-offline" role="status" data-testid="editor-offline">
          {t('editor.offline', 'Connection lost. Reconnecting…')}
        </div>
      ) : null}
    </div>
  );
}
