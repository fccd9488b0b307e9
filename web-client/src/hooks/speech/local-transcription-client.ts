// The local transcription stream: binary PCM frames up, JSON results down, over one WebSocket.
import { SAMPLE_RATE, type SpeechLanguage } from './speech-constants';
import type { TranscriptionClient, TranscriptionHandlers } from './transcription-client';

type ServerEvent = { type: 'result'; text: string; partial: boolean } | { type: 'error'; message: string } | { type: 'done' };

function parseEvent(data: unknown): ServerEvent | null {
  if (typeof data !== 'string') return null;
  try {
    const event = JSON.parse(data) as Partial<ServerEvent> & Record<string, unknown>;
    if (event.type === 'result' && typeof event.text === 'string') return { type: 'result', text: event.text, partial: event.partial === true };
    if (event.type === 'error') return { type: 'error', message: typeof event.message === 'string' ? event.message : 'Transcription error' };
    if (event.type === 'done') return { type: 'done' };
  } catch {
    // not ours
  }
  return null;
}

export type SocketFactory = (url: string) => WebSocket;

export class LocalTranscriptionClient implements TranscriptionClient {
  private socket: WebSocket | null = null;
  private finished: Promise<void> | null = null;
  private markDone: () => void = () => undefined;

  constructor(
    readonly endpoint: string,
    private readonly token: string,
    private readonly openSocket: SocketFactory = (url) => new WebSocket(url),
  ) {}

  start(language: SpeechLanguage, handlers: TranscriptionHandlers): Promise<void> {
    const query = new URLSearchParams({ token: this.token, language, sampleRate: String(SAMPLE_RATE) });
    const socket = this.openSocket(`${this.endpoint}?${query.toString()}`);
    socket.binaryType = 'arraybuffer';
    this.socket = socket;
    const done = new Promise<void>((resolve) => {
      this.markDone = resolve;
    });
    this.finished = done;
    return new Promise<void>((resolve, reject) => {
      let opened = false;
      socket.onopen = () => {
        opened = true;
        resolve();
      };
      socket.onmessage = (message) => {
        const event = parseEvent(message.data);
        if (!event) return;
        if (event.type === 'result') {
          if (event.text.trim()) handlers.onResult(event.text, event.partial);
        } else if (event.type === 'error') {
          handlers.onError(event.message);
        } else {
          this.markDone();
        }
      };
      socket.onerror = () => {
        if (!opened) reject(new Error('Transcription stream refused'));
      };
      socket.onclose = (close) => {
        this.markDone();
        if (!opened) reject(new Error('Transcription stream refused'));
        else if (close.code !== 1000) handlers.onError(`Transcription stream closed (${close.code})`);
      };
    });
  }

  sendAudio(pcm: ArrayBuffer): void {
    if (pcm.byteLength > 0 && this.socket?.readyState === WebSocket.OPEN) this.socket.send(pcm);
  }

  async finish(timeoutMs: number): Promise<void> {
    const socket = this.socket;
    if (!socket || !this.finished) return;
    if (socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify({ type: 'end' }));
    else return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    await Promise.race([this.finished, new Promise<void>((resolve) => (timer = setTimeout(resolve, timeoutMs)))]);
    clearTimeout(timer);
  }

  close(): void {
    const socket = this.socket;
    this.socket = null;
    this.markDone();
    if (!socket) return;
    socket.onmessage = null;
    socket.onclose = null;
    socket.onerror = null;
    if (socket.readyState === WebSocket.OPEN || socket.readyState === WebSocket.CONNECTING) socket.close(1000);
  }
}
