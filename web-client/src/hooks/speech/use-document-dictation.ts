import { useCallback, useRef } from 'react';
import type { QvBlock, QvEditor } from 'src/components/basics/editor/schema';
import { insertSpeechSegmentIntoEditor, type LastInserted, type SpeechInsertEditor } from 'src/components/basics/editor/speech-insert';
import type { BlockLike } from 'src/components/basics/editor/block-actions';
import type { SpeechDeps } from './speech-session';
import { useSpeechToText } from './use-speech-to-text';

/**
 * Dictation into a document: texts go in from the block at the caret, each after the previous
 * one. A new recording starts a new run of paragraphs.
 */
export function useDocumentDictation(editor: QvEditor, deps?: Partial<SpeechDeps>) {
  const last = useRef<LastInserted>({ current: null });
  const speech = useSpeechToText({
    onSegmentComplete: (text) => {
      const caret = editor.getTextCursorPosition().block;
      insertSpeechSegmentIntoEditor(editor as unknown as SpeechInsertEditor<BlockLike>, text, caret.id, last.current);
    },
    onTranscriptComplete: () => {
      last.current.current = null;
      editor.focus();
    },
  }, deps);
  const { startRecording } = speech;
  const start = useCallback(
    (target: QvEditor, block: QvBlock) => {
      last.current.current = null;
      // The side menu names its block; the caret goes there so that texts follow it.
      try {
        if (target.getBlock(block.id)) target.setTextCursorPosition(block.id, 'end');
      } catch {
        // a block without inline content keeps the caret where it was
      }
      void startRecording();
    },
    [startRecording],
  );
  return { speech, start };
}
