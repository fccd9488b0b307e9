import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LocalTranscriptionClient } from './local-transcription-client';
import { createTranscriptionClient, fetchTranscribeCredentials, type TranscribeCredentials } from './transcription-client';

/** Enough of a WebSocket for the client: it records what is sent and lets the test answer. */
class FakeSocket {
  readyState = 0;
  binaryType = 'blob';
  sent: unknown[] = [];
  closedWith: number | null = null;
  onopen: (() => void) | null = null;
  onmessage: ((m: { data: unknown }) => void) | null = null;
  onerror: (() => void) | null = null;
  onclose: ((c: { code: number }) => void) | null = null;
  constructor(readonly url: string) {}
  send(data: unknown) {
    this.sent.push(data);
  }
  close(code: number) {
    this.closedWith = code;
    this.readyState = 3;
  }
  open() {
    this.readyState = 1;
    this.onopen?.();
  }
  receive(event: object) {
    this.onmessage?.({ data: JSON.stringify(event) });
  }
}

function client() {
  const sockets: FakeSocket[] = [];
  const transport = new LocalTranscriptionClient('ws://localhost:4000/api/transcribe/stream', 'sig.ned', (url) => {
    const socket = new FakeSocket(url);
    sockets.push(socket);
    return socket as unknown as WebSocket;
  });
  const results: [string, boolean][] = [];
  const errors: string[] = [];
  const started = transport.start('en-US', { onResult: (t, p) => results.push([t, p]), onError: (m) => errors.push(m) });
  return { transport, socket: sockets[0], results, errors, started };
}

describe('local transcription stream', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('opens with token, language and rate, passes results on and ends with "end" then waits for done', async () => {
    const c = client();
    const url = new URL(c.socket.url);
    expect(`${url.origin}${url.pathname}`).toBe('ws://localhost:4000/api/transcribe/stream');
    expect(Object.fromEntries(url.searchParams)).toEqual({ token: 'sig.ned', language: 'en-US', sampleRate: '16000' });
    expect(c.socket.binaryType).toBe('arraybuffer');
    c.socket.open();
    await c.started;

    const pcm = new Int16Array([1, -1]).buffer;
    c.transport.sendAudio(pcm);
    expect(c.socket.sent).toEqual([pcm]);

    c.socket.receive({ type: 'result', text: 'hel', partial: true });
    c.socket.receive({ type: 'result', text: '', partial: false });
    c.socket.receive({ type: 'result', text: 'hello', partial: false });
    c.socket.receive({ type: 'error', message: 'Language not available offline: de-DE' });
    expect(c.results).toEqual([
      ['hel', true],
      ['hello', false],
    ]);
    expect(c.errors).toEqual(['Language not available offline: de-DE']);

    let finished = false;
    const finishing = c.transport.finish(2000).then(() => (finished = true));
    expect(c.socket.sent.at(-1)).toBe(JSON.stringify({ type: 'end' }));
    await vi.advanceTimersByTimeAsync(100);
    expect(finished).toBe(false);
    c.socket.receive({ type: 'done' });
    await finishing;
    c.transport.close();
    expect(c.socket.closedWith).toBe(1000);
  });

  it('gives up waiting for done after the time allowed', async () => {
    const c = client();
    c.socket.open();
    await c.started;
    let finished = false;
    const finishing = c.transport.finish(2000).then(() => (finished = true));
    await vi.advanceTimersByTimeAsync(1999);
    expect(finished).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await finishing;
    expect(finished).toBe(true);
  });

  it('fails to start when the upgrade is refused', async () => {
    const c = client();
    c.socket.onclose?.({ code: 1006 });
    await expect(c.started).rejects.toThrow();
  });
});

describe('transcription credentials and provider', () => {
  const credentials: TranscribeCredentials = {
    accessKeyId: 'local',
    secretAccessKey: '',
    sessionToken: 'abc',
    region: 'local',
    provider: 'local',
    endpoint: '/api/transcribe/stream',
  };

  it('asks the server with the session cookies and names the status when refused', async () => {
    const fetchImpl = vi.fn(async () => new Response('{"error":"unauthorized"}', { status: 401 }));
    await expect(fetchTranscribeCredentials(fetchImpl as unknown as typeof fetch)).rejects.toThrow(
      'Failed to fetch transcribe credentials: 401',
    );
    const [url, init] = fetchImpl.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toMatch(/\/api\/transcribe\/token$/);
    expect(init.credentials).toBe('include');

    const ok = vi.fn(async () => new Response(JSON.stringify(credentials), { status: 200 }));
    await expect(fetchTranscribeCredentials(ok as unknown as typeof fetch)).resolves.toEqual(credentials);
  });

  it('streams to the server it asked, and to no other host or provider', () => {
    const made = createTranscriptionClient(credentials, 'https://api.example.test') as LocalTranscriptionClient;
    expect(made.endpoint).toBe('wss://api.example.test/api/transcribe/stream');
    expect((createTranscriptionClient(credentials, 'http://localhost:4000/') as LocalTranscriptionClient).endpoint).toBe(
      'ws://localhost:4000/api/transcribe/stream',
    );
    for (const endpoint of ['//evil.test/x', 'wss://evil.test/x', 'https://evil.test/x', '\\\\evil.test']) {
      expect(() => createTranscriptionClient({ ...credentials, endpoint }, 'https://api.example.test')).toThrow();
    }
    expect(() => createTranscriptionClient({ ...credentials, provider: 'aws' }, 'https://api.example.test')).toThrow();
  });
});
