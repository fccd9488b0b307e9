import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AudioCapture } from './audio-graph';
import { SpeechSession, type SpeechDeps, type StartProblem } from './speech-session';
import type { TranscribeCredentials, TranscriptionClient, TranscriptionHandlers } from './transcription-client';

const CREDENTIALS: TranscribeCredentials = { accessKeyId: 'local', secretAccessKey: '', sessionToken: 'tok', region: 'local', provider: 'local' };

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

class FakeClient implements TranscriptionClient {
  language: string | null = null;
  handlers: TranscriptionHandlers | null = null;
  frames: number[][] = [];
  ended = false;
  closed = false;
  private markDone: () => void = () => undefined;
  start(language: string, handlers: TranscriptionHandlers) {
    this.language = language;
    this.handlers = handlers;
    return Promise.resolve();
  }
  sendAudio(pcm: ArrayBuffer) {
    this.frames.push(Array.from(new Int16Array(pcm)));
  }
  finish(timeoutMs: number) {
    this.ended = true;
    return new Promise<void>((resolve) => {
      this.markDone = resolve;
      setTimeout(resolve, timeoutMs);
    });
  }
  done() {
    this.markDone();
  }
  close() {
    this.closed = true;
  }
}

/** A microphone whose loudness the test sets; every frame reads it. */
function fakeMedia() {
  const track = { stop: vi.fn() };
  const stream = { getTracks: () => [track] } as unknown as MediaStream;
  const media = { track, stream, amplitude: 0.5, onBlock: null as ((s: Float32Array) => void) | null, closed: 0 };
  const capture: AudioCapture = {
    frameSize: 8,
    readBytes: (into) => into.fill(Math.min(255, 128 + Math.round(media.amplitude * 128))),
    readFloats: (into) => into.fill(media.amplitude),
    close: () => {
      media.closed += 1;
    },
  };
  return { media, capture };
}

function setup(overrides: Partial<SpeechDeps> = {}) {
  const { media, capture } = fakeMedia();
  const clients: FakeClient[] = [];
  const problems: StartProblem[] = [];
  const frames: (() => void)[] = [];
  let now = 0;
  const deps: SpeechDeps = {
    requestMicrophone: vi.fn(() => Promise.resolve(media.stream)),
    fetchCredentials: vi.fn(() => Promise.resolve(CREDENTIALS)),
    createClient: () => {
      const client = new FakeClient();
      clients.push(client);
      return client;
    },
    createCapture: vi.fn((_stream: MediaStream, onBlock: (s: Float32Array) => void) => {
      media.onBlock = onBlock;
      return Promise.resolve(capture);
    }),
    requestFrame: (callback) => frames.push(callback),
    cancelFrame: () => undefined,
    now: () => now,
    notify: (problem) => problems.push(problem),
    log: () => undefined,
    ...overrides,
  };
  const session = new SpeechSession(deps);
  const segments: string[] = [];
  const complete: string[][] = [];
  session.setCallbacks({ onSegmentComplete: (t) => segments.push(t), onTranscriptComplete: (t) => complete.push(t) });
  /** Runs the pending animation frame `ms` after the previous one. */
  const frame = (ms: number) => {
    now += ms;
    frames.splice(0).forEach((f) => f());
  };
  return { session, deps, media, clients, problems, segments, complete, frame };
}

describe('dictation state machine', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('records, sends queued audio every 100 ms, reviews the texts and inserts them in order', async () => {
    const t = setup();
    const started = t.session.startRecording();
    // The overlay shows at once, and both requests are out before either answers.
    expect(t.session.getState().isRecording).toBe(true);
    expect(t.deps.requestMicrophone).toHaveBeenCalled();
    expect(t.deps.fetchCredentials).toHaveBeenCalled();
    await started;
    const client = t.clients[0];
    expect(client.language).toBe('auto');

    t.media.onBlock!(new Float32Array([0.5, -1]));
    t.media.onBlock!(new Float32Array([2]));
    expect(client.frames).toEqual([]);
    await vi.advanceTimersByTimeAsync(100);
    expect(client.frames).toEqual([[16383, -32768, 32767]]);
    await vi.advanceTimersByTimeAsync(100);
    expect(client.frames).toHaveLength(1);

    client.handlers!.onResult('hello wor', true);
    expect(t.session.getState().transcript).toBe('hello wor');
    client.handlers!.onResult('  hello world ', false);
    client.handlers!.onResult('   ', false);
    expect(t.session.getState()).toMatchObject({ transcript: '', segments: ['hello world'] });
    client.handlers!.onResult('second par', true);

    t.media.onBlock!(new Float32Array([-0.5]));
    const stopped = t.session.stopRecording();
    expect(t.session.getState()).toMatchObject({ isRecording: false, isProcessing: true });
    // What was left is sent once, then the end.
    expect(client.frames.at(-1)).toEqual([-16384]);
    expect(client.ended).toBe(true);
    client.handlers!.onResult('second part', false);
    client.done();
    await stopped;

    expect(t.session.getState()).toMatchObject({ isProcessing: false, isPendingAccept: true, segments: ['hello world', 'second part'] });
    expect(t.media.track.stop).toHaveBeenCalled();
    expect(t.media.closed).toBe(1);
    expect(client.closed).toBe(true);

    t.session.acceptTranscript();
    expect(t.segments).toEqual(['hello world', 'second part']);
    expect(t.complete).toEqual([['hello world', 'second part']]);
    expect(t.session.getState()).toMatchObject({ isPendingAccept: false, segments: [], transcript: '' });
  });

  it('keeps the trimmed partial text when the last results do not come, and discards into an empty list', async () => {
    const t = setup();
    await t.session.startRecording();
    t.clients[0].handlers!.onResult(' unfinished words ', true);
    const stopped = t.session.stopRecording();
    await vi.advanceTimersByTimeAsync(5000);
    await stopped;
    expect(t.session.getState()).toMatchObject({ isPendingAccept: true, segments: ['unfinished words'] });
    t.session.discardTranscript();
    expect(t.complete).toEqual([[]]);
    expect(t.segments).toEqual([]);
    expect(t.session.getState().isPendingAccept).toBe(false);
  });

  it('ends without a review when nothing was recognised', async () => {
    const t = setup();
    await t.session.startRecording();
    const stopped = t.session.stopRecording();
    t.clients[0].done();
    await stopped;
    expect(t.session.getState()).toMatchObject({ isRecording: false, isProcessing: false, isPendingAccept: false });
  });

  it('stops by itself after more than three seconds of silence, and a loud frame restarts the count', async () => {
    const t = setup();
    await t.session.startRecording();
    t.frame(16);
    expect(t.session.getState().audioLevel).toBeCloseTo(0.75, 6);
    t.media.amplitude = 0.01;
    t.frame(16); // silence begins
    t.frame(2900);
    t.media.amplitude = 0.3;
    t.frame(16); // speech again
    t.media.amplitude = 0.01;
    t.frame(16);
    t.frame(3000);
    expect(t.session.getState().isRecording).toBe(true);
    t.frame(1);
    expect(t.session.getState()).toMatchObject({ isRecording: false, isProcessing: true });
    expect(t.clients[0].ended).toBe(true);
  });

  it.each([
    ['the microphone is refused', { name: 'NotAllowedError' }, null, 'denied'],
    ['there is no microphone', { name: 'NotFoundError' }, null, 'unavailable'],
    ['the credentials fail', null, new Error('Failed to fetch transcribe credentials: 503'), 'unavailable'],
  ])('returns to idle and releases everything when %s', async (_case, micError, credentialsError, problem) => {
    const t = setup({
      requestMicrophone: () => (micError ? Promise.reject(micError) : Promise.resolve(fakeMediaStream)),
      fetchCredentials: () => (credentialsError ? Promise.reject(credentialsError) : Promise.resolve(CREDENTIALS)),
    });
    await t.session.startRecording();
    expect(t.problems).toEqual([problem]);
    expect(t.session.getState()).toMatchObject({ isRecording: false, isProcessing: false });
    expect(t.session.getState().error).toBeTruthy();
    expect(t.clients).toEqual([]);
    if (!micError) expect(fakeTrack.stop).toHaveBeenCalled();
  });

  it('treats a browser without audio worklets as an unavailable microphone', async () => {
    const t = setup({ createCapture: () => Promise.reject(new Error('Audio worklets are not supported')) });
    await t.session.startRecording();
    expect(t.problems).toEqual(['unavailable']);
    expect(t.media.track.stop).toHaveBeenCalled();
    expect(t.session.getState().isRecording).toBe(false);
  });

  it('releases a microphone granted after the recording was cancelled', async () => {
    const mic = deferred<MediaStream>();
    const t = setup({ requestMicrophone: () => mic.promise });
    const started = t.session.startRecording();
    t.session.cancelRecording();
    expect(t.session.getState().isRecording).toBe(false);
    mic.resolve(t.media.stream);
    await started;
    expect(t.media.track.stop).toHaveBeenCalled();
    expect(t.deps.createCapture).not.toHaveBeenCalled();
    expect(t.clients).toEqual([]);
    expect(t.problems).toEqual([]);
  });

  it('applies a language chosen during a recording to the next one', async () => {
    const t = setup();
    await t.session.startRecording();
    t.session.setLanguage('de-DE');
    expect(t.clients[0].language).toBe('auto');
    t.session.cancelRecording();
    expect(t.clients[0].closed).toBe(true);
    await t.session.startRecording();
    expect(t.clients[1].language).toBe('de-DE');
    expect(t.session.getState().language).toBe('de-DE');
  });

  it('forgets everything when its view goes away mid-recording', async () => {
    const t = setup();
    await t.session.startRecording();
    t.media.onBlock!(new Float32Array([0.1]));
    t.session.dispose();
    await vi.advanceTimersByTimeAsync(500);
    expect(t.clients[0].frames).toEqual([]);
    expect(t.clients[0].closed).toBe(true);
    expect(t.media.track.stop).toHaveBeenCalled();
    expect(t.session.getState().isRecording).toBe(false);
  });
});

const fakeTrack = { stop: vi.fn() };
const fakeMediaStream = { getTracks: () => [fakeTrack] } as unknown as MediaStream;
