import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { MessageComposer } from 'src/components/Chats/MessageComposer';
import { listenForToasts, SHOW_TOAST_EVENT } from 'src/tessel/providers/toast-events';
import type { ToastParams } from 'src/tessel';
import { initTranslations } from 'src/utils/startup/i18n';

describe("the composer's voice input", () => {
  beforeAll(() => {
    initTranslations();
  });
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('opens the recording card at once and, with no microphone, says so and returns to the input', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response('{}', { status: 503 })));
    const toasts: ToastParams[] = [];
    const listen = (e: Event) => toasts.push((e as CustomEvent<ToastParams>).detail);
    window.addEventListener(SHOW_TOAST_EVENT, listen);
    // A provider normally listens; without one the toast would wait in the queue.
    const stop = listenForToasts(() => undefined);
    try {
      render(<MessageComposer placeholder="Message" onSend={() => undefined} />);
      const voice = screen.getByRole('button', { name: 'Voice input' });
      fireEvent.click(voice);
      expect(screen.getByTestId('speech-recording')).toBeTruthy();
      expect((voice as HTMLButtonElement).disabled).toBe(true);
      await waitFor(() => expect(screen.queryByTestId('speech-recording')).toBeNull());
      expect(toasts.map((t) => t.title)).toEqual(['Could not access microphone']);
      expect((voice as HTMLButtonElement).disabled).toBe(false);
    } finally {
      stop();
      window.removeEventListener(SHOW_TOAST_EVENT, listen);
    }
  });
});
