import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { readBrainStream } from 'src/components/Ai/brain-stream';
import { fetchBrain } from 'src/components/Ai/fetch-brain';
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

/** The assistant tool of one editor: asks, streams the answer, and writes it where it was asked for. */
export function useAiTool({ editor, ask, close, title, itemId, spaceId, category, onApplied }: AiToolOptions) {
  const { t } = useTranslation();
  const { openDialog, showToast } = useDialog();
  const [loading, setLoading] = useState(false);
  const [streamingMessage, setStreamingMessage] = useState('');
  const running = useRef<AbortController | null>(null);

  const cancel = useCallback(() => {
    running.current?.abort();
    running.current = null;
  }, []);
  useEffect(() => cancel, [cancel]);

  const send = useCallback(
    async (message: string, action: string) => {
      cancel();
      const controller = new AbortController();
      running.current = controller;
      setLoading(true);
      setStreamingMessage('');
      try {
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
            rateLimited: (text) =>
              showToast({ variant: 'info', title: t('ai.rateLimit', { defaultValue: 'Rate Limit Exceeded' }), description: text }),
          },
        );
        if (!response.ok || !response.body) {
          console.error('The assistant did not answer:', response.status);
          return;
        }
        await readBrainStream(
          response.body,
          (event) => {
            if (event.kind === 'text' && !controller.signal.aborted) setStreamingMessage((shown) => shown + event.text);
          },
          controller.signal,
        );
      } catch (error) {
        if (!controller.signal.aborted) console.error('Asking the assistant failed:', error);
      } finally {
        if (running.current === controller) {
          running.current = null;
          setLoading(false);
        }
      }
    },
    [cancel, editor, title, itemId, spaceId, category, showToast, t],
  );

  const finish = useCallback(() => {
    cancel();
    setLoading(false);
    setStreamingMessage('');
    close();
  }, [cancel, close]);

  const handleAction = useCallback(
    (id: AiActionId, value?: string) => {
      if (!ask) return;
      if (id === 'insert' || id === 'replace') {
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
        void send(streamingMessage, 'continue');
        return;
      }
      void send(ask.text, requestAction(id, value));
    },
    [ask, editor, streamingMessage, onApplied, finish, send],
  );

  const handleDiscard = useCallback(() => {
    if (!streamingMessage && !loading) {
      finish();
      return;
    }
    openDialog({
      title: t('ai.tool.discardTitle', { defaultValue: 'Discard' }),
      body: t('ai.tool.discardText', { defaultValue: 'Are you sure you want to discard?' }),
      primaryButton: { text: t('ai.tool.discard', { defaultValue: 'Discard' }), variant: 'danger', onClick: finish },
      secondaryButton: { text: t('ai.tool.cancel', { defaultValue: 'Cancel' }) },
    });
  }, [streamingMessage, loading, finish, openDialog, t]);

  return { handleAction, handleDiscard, loading, streamingMessage, setStreamingMessage };
}
