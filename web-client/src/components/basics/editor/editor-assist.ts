import type { QvBlock, QvEditor } from './schema';

/**
 * Hooks for the assistant toolbar and dictation. The slash-menu and side-menu entries that
 * need them appear only when they are given, so no entry does nothing.
 */
export interface EditorAssist {
  onAskAi?: (editor: QvEditor, block: QvBlock) => void;
  onDictate?: (editor: QvEditor, block: QvBlock) => void;
}

export const ASK_AI_DELAY_MS = 50;
