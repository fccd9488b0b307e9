import { BlockNoteEditor } from '@blocknote/core';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { askAbout } from 'src/components/basics/editor/ai-apply';
import { editorSchema, type QvEditor } from 'src/components/basics/editor/schema';
import { DialogContext } from 'src/tessel/providers/dialog-context';
import { initTranslations } from 'src/utils/startup/i18n';
import { useAiTool } from './use-ai-tool';

const brain = vi.hoisted(() => ({ fetch: vi.fn<(...args: unknown[]) => Promise<Response>>() }));
vi.mock('src/components/Ai/fetch-brain', async (original) => ({
  ...(await original<typeof import('src/components/Ai/fetch-brain')>()),
  fetchBrain: (...args: unknown[]) => brain.fetch(...args),
}));

const dialog = { openDialog: vi.fn(), showToast: vi.fn() };
const wrapper = ({ children }: { children: ReactNode }) => <DialogContext.Provider value={dialog}>{children}</DialogContext.Provider>;

function editorWith(blocks: unknown[]): QvEditor {
  const editor = BlockNoteEditor.create({ schema: editorSchema }) as unknown as QvEditor;
  editor.replaceBlocks(editor.document, blocks as never);
  return editor;
}

const stream = (lines: string) => new Response(lines, { status: 200 });
const shape = (editor: QvEditor) => editor.document.map((b) => [b.type, (b.props as { level?: number }).level, b.content]);

function toolOn(editor: QvEditor, index: number) {
  const ask = askAbout(editor.document, editor.document[index]);
  return renderHook(() => useAiTool({ editor, ask, close: vi.fn() }), { wrapper });
}

describe('the editor assistant tool', () => {
  beforeAll(() => {
    initTranslations();
  });
  beforeEach(() => {
    brain.fetch.mockReset();
  });

  it('asks about formatted blocks in Markdown and replaces them without flattening their kind or props', async () => {
    const editor = editorWith([
      { type: 'heading', props: { level: 2, textColor: 'blue' }, content: 'Teh plan' },
      { type: 'paragraph', content: 'Other' },
    ]);
    brain.fetch.mockResolvedValue(stream('loading: Reading\ndata: "## The "\ndata: "plan"\n'));
    const { result } = toolOn(editor, 0);
    act(() => result.current.handleAction('spelling'));
    await waitFor(() => expect(result.current.streamingMessage).toBe('## The plan'));
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect((brain.fetch.mock.calls[0][0] as { message: string }).message).toBe('## Teh plan');

    act(() => result.current.handleAction('replace'));
    expect(shape(editor)).toEqual([
      ['heading', 2, [{ type: 'text', text: 'The plan', styles: {} }]],
      ['paragraph', undefined, [{ type: 'text', text: 'Other', styles: {} }]],
    ]);
    expect((editor.document[0].props as { textColor?: string }).textColor).toBe('blue');
  });

  it('shows a refusal as a notice and never writes it into the document', async () => {
    const editor = editorWith([{ type: 'paragraph', content: 'Bonjour tout le monde' }]);
    const before = JSON.stringify(editor.document);
    brain.fetch.mockResolvedValue(stream('loading: Reading\nrefusal: true\ndata: "The local assistant cannot translate text."\n'));
    const { result } = toolOn(editor, 0);
    act(() => result.current.handleAction('translate', 'English'));
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.refused).toBe(true);
    expect(result.current.streamingMessage).toContain('cannot translate');

    for (const id of ['replace', 'insert', 'continue'] as const) act(() => result.current.handleAction(id));
    expect(JSON.stringify(editor.document)).toBe(before);
    expect(brain.fetch).toHaveBeenCalledTimes(1);
  });

  it.each<[string, () => Promise<Response>, RegExp, string | undefined]>([
    ['403', async () => new Response('{"error":"not allowed"}', { status: 403 }), /not allowed to ask/, 'not allowed'],
    ['400', async () => new Response('{"error":"message is too long"}', { status: 400 }), /could not take this question/, 'message is too long'],
    ['502', async () => new Response('{"error":"the assistant could not answer"}', { status: 502 }), /could not answer/, 'the assistant could not answer'],
    ['503', async () => new Response('{"error":"the assistant is switched off"}', { status: 503 }), /switched off/, 'the assistant is switched off'],
    ['500 without a body', async () => new Response('', { status: 500 }), /error 500/, undefined],
    ['a network failure', async () => Promise.reject(new TypeError('Failed to fetch')), /Could not reach the assistant/, 'Failed to fetch'],
  ])('tells the person about %s and leaves the document alone', async (_name, answer, message, detail) => {
    const editor = editorWith([{ type: 'paragraph', content: 'Some text.' }]);
    const before = JSON.stringify(editor.document);
    brain.fetch.mockImplementation(answer);
    const { result } = toolOn(editor, 0);
    act(() => result.current.handleAction('summarize'));
    await waitFor(() => expect(result.current.error).not.toBeNull());
    expect(result.current.error?.message).toMatch(message);
    expect(result.current.error?.detail).toBe(detail);
    expect(result.current.loading).toBe(false);
    act(() => result.current.handleAction('replace'));
    expect(JSON.stringify(editor.document)).toBe(before);
  });

  it('says there is nothing to ask about for an empty document without asking', async () => {
    const editor = editorWith([{ type: 'paragraph', content: '' }]);
    const { result } = toolOn(editor, 0);
    act(() => result.current.handleAction('writearticle'));
    await waitFor(() => expect(result.current.error?.message).toMatch(/no text to ask about/));
    expect(brain.fetch).not.toHaveBeenCalled();
  });
});
