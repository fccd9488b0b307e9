import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { readBrainStream } from 'src/components/Ai/brain-stream';
import { AUTH_FAILED_MESSAGE, fetchBrain, RATE_LIMIT_MESSAGE } from 'src/components/Ai/fetch-brain';
import { requestAction, type AiActionId } from 'src/components/basics/editor/ai-actions';
import { applyAnswer, type AiAsk } from 'src/components/basics/editor/ai-apply';
import type { QvBlock, QvEditor } from 'src/components/basics/editor/schema';
import { useDialog } from 'src/tessel';

export interface AiToolOptions {
  editor: QvEditor;
  /** What the tool was opened on; null once it is closed. */
  ask: AiAsk | null;
  /** Back to the basic toolbar. */
  close: () => void;
  title?: string;
  itemId?: string | null;
  spaceId?: string | null;
  category?: string | null;
  /** Run after an answer was written into the document. */
  onApplied?: () => void;
}

/** Why asking failed, for the person: what happened, and the server's own words when it gave some. */
export interface AiToolError {
  message: string;
  detail?: string;
}

/** The `error` text of a JSON error body, if there is one. */
async function serverError(response: Response): Promise<string | undefined> {
  try {
    const body = (await response.json()) as { error?: unknown };
    return typeof body?.error === 'string' && body.error ? body.error : undefined;
  } catch {
    return undefined;
  }
}

/**
 * The text a question is about. Blocks to be replaced go as Markdown, so headings and lists come
 * back as headings and lists and the answer can be laid over the blocks it rewrites.
 */
async function questionText(editor: QvEditor, ask: AiAsk): Promise<string> {
  if (ask.target.mode !== 'replace') return ask.text;
  const blocks = ask.target.blockIds.map((id) => editor.getBlock(id)).filter((b): b is QvBlock => b !== undefined);
  if (blocks.length === 0) return ask.text;
  const markdown = (await editor.blocksToMarkdownLossy(blocks)).trim();
  return markdown || ask.text;
}

/** The assistant tool of one editor: asks, streams the answer, and writes it where it was asked for. */
export function useAiTool({ editor, ask, close, title, itemId, spaceId, category, onApplied }: AiToolOptions) {
  const { t } = useTranslation();
  const { openDialog, showToast } = useDialog();
  const [loading, setLoading] = useState(false);
  const [streamingMessage, setStreamingMessage] = useState('');
  // The answer declines the question: shown, never written into the document.
  const [refused, setRefused] = useState(false);
  const [error, setError] = useState<AiToolError | null>(null);
  const running = useRef<AbortController | null>(null);

  const cancel = useCallback(() => {
    running.current?.abort();
    running.current = null;
  }, []);
  useEffect(() => cancel, [cancel]);

  const failedWith = useCallback(
    (status: number, detail?: string): AiToolError => {
      switch (status) {
        case 400:
          return { message: t('ai.error.badQuestion', { defaultValue: 'The assistant could not take this question.' }), detail };
        case 403:
          return { message: t('ai.error.forbidden', { defaultValue: 'You are not allowed to ask the assistant about this.' }), detail };
        case 404:
          return { message: t('ai.error.notFound', { defaultValue: 'This item no longer exists.' }), detail };
        case 503:
          return { message: t('ai.error.unavailable', { defaultValue: 'The assistant is switched off on this server.' }), detail };
        case 502:
          return { message: t('ai.error.noAnswer', { defaultValue: 'The assistant could not answer. Please try again.' }), detail };
        default:
          return {
            message: t('ai.error.status', { defaultValue: 'The assistant did not answer (error {{status}}).', status }),
            detail,
          };
      }
    },
    [t],
  );

  const send = useCallback(
    async (text: string | (() => Promise<string>), action: string) => {
      cancel();
      const controller = new AbortController();
      running.current = controller;
      setLoading(true);
      setStreamingMessage('');
      setRefused(false);
      setError(null);
      let answered = false;
      try {
        const message = typeof text === 'string' ? text : await text();
        if (!message.trim()) {
          setError({
            message: t('ai.error.empty', { defaultValue: 'There is no text to ask about yet. Write something or select some text first.' }),
          });
          return;
        }
        const response = await fetchBrain(
          {
            message,
            action,
            spaceId: spaceId ?? undefined,
            category: category ?? 'docs',
            itemId: itemId ?? undefined,
            // The server's copy of the body may lag behind the screen.
            context: { blocks: editor.document, title },
          },
          controller.signal,
          {
            rateLimited: (limit) =>
              showToast({ variant: 'info', title: t('ai.rateLimit', { defaultValue: 'Rate Limit Exceeded' }), description: limit }),
          },
        );
        if (!response.ok || !response.body) {
          if (!controller.signal.aborted) setError(failedWith(response.status, response.ok ? undefined : await serverError(response)));
          return;
        }
        await readBrainStream(
          response.body,
          (event) => {
            if (controller.signal.aborted) return;
            if (event.kind === 'refusal') setRefused(true);
            if (event.kind === 'text' && event.text) {
              answered = true;
              setStreamingMessage((shown) => shown + event.text);
            }
          },
          controller.signal,
        );
        if (!answered && !controller.signal.aborted) {
          setError({ message: t('ai.error.emptyAnswer', { defaultValue: 'The assistant gave no answer. Please try again.' }) });
        }
      } catch (caught) {
        if (controller.signal.aborted) return;
        const text = caught instanceof Error ? caught.message : '';
        if (text === RATE_LIMIT_MESSAGE) {
          setError({ message: t('ai.error.rateLimit', { defaultValue: 'Too many questions at once. Please try again later.' }) });
        } else if (text === AUTH_FAILED_MESSAGE) {
          setError({ message: t('ai.error.signIn', { defaultValue: 'Your session has ended. Please sign in again.' }) });
        } else {
          setError({
            message: t('ai.error.network', { defaultValue: 'Could not reach the assistant. Check your connection and try again.' }),
            detail: text || undefined,
          });
        }
      } finally {
        if (running.current === controller) {
          running.current = null;
          setLoading(false);
        }
      }
    },
    [cancel, editor, title, itemId, spaceId, category, showToast, failedWith, t],
  );

  const finish = useCallback(() => {
    cancel();
    setLoading(false);
    setStreamingMessage('');
    setRefused(false);
    setError(null);
    close();
  }, [cancel, close]);

  const handleAction = useCallback(
    (id: AiActionId, value?: string) => {
      if (!ask) return;
      if (id === 'insert' || id === 'replace') {
        // A refusal explains what the assistant cannot do: it is never document text.
        if (refused || loading || !streamingMessage.trim()) return;
        const blocks = editor.tryParseMarkdownToBlocks(streamingMessage) as QvBlock[];
        applyAnswer(editor, ask.target, id, blocks);
        onApplied?.();
        finish();
        return;
      }
      if (id === 'discard') {
        finish();
        return;
      }
      if (id === 'continue') {
        if (refused || !streamingMessage.trim()) return;
        void send(streamingMessage, 'continue');
        return;
      }
      void send(() => questionText(editor, ask), requestAction(id, value));
    },
    [ask, editor, streamingMessage, refused, loading, onApplied, finish, send],
  );

  const handleDiscard = useCallback(() => {
    if ((!streamingMessage || refused) && !loading) {
      finish();
      return;
    }
    openDialog({
      title: t('ai.tool.discardTitle', { defaultValue: 'Discard' }),
      body: t('ai.tool.discardText', { defaultValue: 'Are you sure you want to discard?' }),
      primaryButton: { text: t('ai.tool.discard', { defaultValue: 'Discard' }), variant: 'danger', onClick: finish },
      secondaryButton: { text: t('ai.tool.cancel', { defaultValue: 'Cancel' }) },
    });
  }, [streamingMessage, refused, loading, finish, openDialog, t]);

  return { handleAction, handleDiscard, loading, streamingMessage, setStreamingMessage, refused, error };
}
