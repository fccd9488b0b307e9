import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { BlockLike } from 'src/components/basics/editor/block-actions';
import type { QvBlock, QvEditor } from 'src/components/basics/editor/schema';
import type { SpeechDeps } from './speech-session';
import type { TranscriptionHandlers } from './transcription-client';
import { useDocumentDictation } from './use-document-dictation';

/** A document as a flat list with the caret on one block, and the editor calls dictation makes. */
function fakeEditor(texts: string[]) {
  let next = 0;
  const doc: BlockLike[] = texts.map((text, i) => ({ id: `b${i}`, type: 'paragraph', content: text ? [{ type: 'text', text }] : [] }));
  let caret = doc[0].id;
  const editor = {
    getBlock: (id: string) => doc.find((b) => b.id === id),
    getTextCursorPosition: () => ({ block: doc.find((b) => b.id === caret) }),
    setTextCursorPosition: (id: string) => {
      caret = id;
    },
    updateBlock: (id: string, update: { content: string }) => {
      doc.find((b) => b.id === id)!.content = [{ type: 'text', text: update.content }];
    },
    insertBlocks: (insert: { type: string; content: string }[], reference: string) => {
      const made = insert.map((b) => ({ id: `n${(next += 1)}`, type: b.type, content: [{ type: 'text', text: b.content }] }));
      doc.splice(doc.findIndex((b) => b.id === reference) + 1, 0, ...made);
      return made;
    },
    focus: vi.fn(),
  };
  const read = () => doc.map((b) => ((b.content as { text: string }[])[0]?.text ?? ''));
  return { editor: editor as unknown as QvEditor, focus: editor.focus, read, block: (i: number) => doc[i] as unknown as QvBlock };
}

/** Media and a stream whose results the test speaks; stopping returns at once. */
function fakeDeps() {
  const spoken: { handlers: TranscriptionHandlers | null } = { handlers: null };
  const stream = { getTracks: () => [] } as unknown as MediaStream;
  const deps: Partial<SpeechDeps> = {
    requestMicrophone: async () => stream,
    fetchCredentials: async () => ({ accessKeyId: 'local', secretAccessKey: '', sessionToken: 't', region: 'local' }),
    createCapture: async () => ({ frameSize: 4, readBytes: () => undefined, readFloats: () => undefined, close: () => undefined }),
    createClient: () => ({
      start: async (_language, handlers) => {
        spoken.handlers = handlers;
      },
      sendAudio: () => undefined,
      finish: async () => undefined,
      close: () => undefined,
    }),
    requestFrame: () => 0,
    cancelFrame: () => undefined,
    notify: () => undefined,
  };
  return { deps, spoken };
}

describe('dictation into a document', () => {
  it('writes the reviewed texts from the chosen block on, and starts a new run with each recording', async () => {
    const doc = fakeEditor(['Title', '', 'End']);
    const { deps, spoken } = fakeDeps();
    const { result } = renderHook(() => useDocumentDictation(doc.editor, deps));

    const record = async (block: QvBlock, texts: string[]) => {
      await act(() => result.current.start(doc.editor, block));
      await act(async () => {
        for (const text of texts) spoken.handlers!.onResult(text, false);
      });
      await act(() => result.current.speech.stopRecording());
      expect(result.current.speech.state.isPendingAccept).toBe(true);
      act(() => result.current.speech.acceptTranscript());
    };

    // The side menu's empty block takes the first text; the others follow it.
    await record(doc.block(1), ['one', 'two', 'three']);
    expect(doc.read()).toEqual(['Title', 'one', 'two', 'three', 'End']);
    expect(doc.focus).toHaveBeenCalledTimes(1);

    // A new recording goes after its own block, not after the previous run's last text.
    await record(doc.block(0), ['four']);
    expect(doc.read()).toEqual(['Title', 'four', 'one', 'two', 'three', 'End']);
  });
});
