// One dictation (composer or editor): microphone and credentials, the audio graph, the 100 ms
// sending loop, the level meter with its silence stop, and the review. Framework-free so that
// the whole state machine runs in tests with a fake transport and fake media.
import type { AudioCapture } from './audio-graph';
import { floatsToPcm16, levelFromBytes, rootMeanSquare } from './pcm';
import { DONE_GRACE_MS, SEND_INTERVAL_MS, SILENCE_MS, SILENCE_RMS, STOP_WAIT_MS, type SpeechLanguage } from './speech-constants';
import type { TranscribeCredentials, TranscriptionClient } from './transcription-client';

export interface SpeechState {
  isRecording: boolean;
  isProcessing: boolean;
  isPendingAccept: boolean;
  /** The current partial result. */
  transcript: string;
  /** Final results in order, each trimmed; during review, every text to insert. */
  segments: string[];
  error: string | null;
  audioLevel: number;
  language: SpeechLanguage;
}

export interface SpeechCallbacks {
  onSegmentComplete?: (text: string) => void;
  /** All texts on Insert, none on Discard. */
  onTranscriptComplete?: (texts: string[]) => void;
}

export type StartProblem = 'denied' | 'unavailable';

export interface SpeechDeps {
  requestMicrophone: () => Promise<MediaStream>;
  fetchCredentials: () => Promise<TranscribeCredentials>;
  createClient: (credentials: TranscribeCredentials) => TranscriptionClient;
  createCapture: (stream: MediaStream, onBlock: (samples: Float32Array) => void) => Promise<AudioCapture>;
  requestFrame: (callback: () => void) => number;
  cancelFrame: (id: number) => void;
  now: () => number;
  notify: (problem: StartProblem) => void;
  log: (message: string) => void;
}

/** The server closes a stream on a frame over 64 KiB; a throttled tab may queue more than that. */
const MAX_FRAME_BYTES = 32 * 1024;

/** Nothing recorded, nothing pending: the state a dictation starts from and returns to. */
export const idleSpeechState = (language: SpeechLanguage): SpeechState => ({
  isRecording: false,
  isProcessing: false,
  isPendingAccept: false,
  transcript: '',
  segments: [],
  error: null,
  audioLevel: 0,
  language,
});

function isPermissionDenied(error: unknown): boolean {
  const name = (error as { name?: unknown } | null)?.name;
  return name === 'NotAllowedError' || name === 'PermissionDeniedError';
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function stopTracks(stream: MediaStream | null): void {
  for (const track of stream?.getTracks() ?? []) track.stop();
}

export class SpeechSession {
  private state: SpeechState = idleSpeechState('auto');
  private readonly listeners = new Set<() => void>();
  /** Bumped by every start, cancel and release, so that late answers of an old run are dropped. */
  private run = 0;
  private streaming = false;
  private stream: MediaStream | null = null;
  private capture: AudioCapture | null = null;
  private client: TranscriptionClient | null = null;
  private queue: Float32Array[] = [];
  private sendTimer: ReturnType<typeof setInterval> | null = null;
  private frame: number | null = null;
  private silenceSince: number | null = null;
  private bytes = new Uint8Array(0);
  private floats = new Float32Array(0);

  /** Read when the texts are handed over, so the owner may replace them at any time. */
  private callbacks: SpeechCallbacks = {};

  constructor(private readonly deps: SpeechDeps) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): SpeechState => this.state;

  setCallbacks = (callbacks: SpeechCallbacks): void => {
    this.callbacks = callbacks;
  };

  private set(change: Partial<SpeechState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }

  /** Applies to the next recording; one in progress keeps its language. */
  setLanguage = (language: SpeechLanguage): void => {
    this.set({ language });
  };

  startRecording = async (): Promise<void> => {
    if (this.state.isRecording || this.state.isProcessing) return;
    this.release();
    const run = this.run;
    const { language } = this.state;
    this.set(idleSpeechState(language));
    this.set({ isRecording: true });
    // Both are asked at once; settled rather than raced so a microphone granted after the
    // credentials failed is still stopped.
    const [microphone, credentials] = await Promise.allSettled([this.deps.requestMicrophone(), this.deps.fetchCredentials()]);
    if (run !== this.run) {
      if (microphone.status === 'fulfilled') stopTracks(microphone.value);
      return;
    }
    if (microphone.status === 'fulfilled') this.stream = microphone.value;
    try {
      if (microphone.status === 'rejected') throw microphone.reason;
      if (credentials.status === 'rejected') throw credentials.reason;
      const capture = await this.deps.createCapture(microphone.value, (samples) => this.queue.push(samples));
      if (run !== this.run) {
        capture.close();
        return;
      }
      this.capture = capture;
      const client = this.deps.createClient(credentials.value);
      this.client = client;
      await client.start(language, {
        onResult: (text, partial) => {
          if (run === this.run) this.onResult(text, partial);
        },
        onError: (message) => this.deps.log(`Transcription error: ${message}`),
      });
      if (run !== this.run) return;
      this.streaming = true;
      this.sendTimer = setInterval(() => this.sendQueued(), SEND_INTERVAL_MS);
      this.silenceSince = null;
      this.frame = this.deps.requestFrame(this.tick);
    } catch (error) {
      if (run !== this.run) return;
      this.release();
      this.deps.log(`Could not start dictation: ${messageOf(error)}`);
      this.deps.notify(isPermissionDenied(error) ? 'denied' : 'unavailable');
      this.set({ ...idleSpeechState(this.state.language), error: messageOf(error) });
    }
  };

  stopRecording = async (): Promise<void> => {
    if (!this.state.isRecording) return;
    // Nothing was sent yet: there is nothing to await.
    if (!this.streaming) {
      this.cancelRecording();
      return;
    }
    const run = this.run;
    this.streaming = false;
    this.stopLoops();
    this.set({ isRecording: false, isProcessing: true, audioLevel: 0 });
    this.capture?.close();
    this.capture = null;
    stopTracks(this.stream);
    this.stream = null;
    this.sendQueued();
    await this.client?.finish(STOP_WAIT_MS + DONE_GRACE_MS);
    if (run !== this.run) return;
    const texts = [...this.state.segments, this.state.transcript.trim()].filter((text) => text.length > 0);
    this.release();
    if (texts.length > 0) this.set({ isProcessing: false, isPendingAccept: true, segments: texts, transcript: '' });
    else this.set(idleSpeechState(this.state.language));
  };

  /** Releases everything and forgets the texts, inserting nothing. */
  cancelRecording = (): void => {
    this.release();
    this.set(idleSpeechState(this.state.language));
  };

  acceptTranscript = (): void => {
    if (!this.state.isPendingAccept) return;
    const texts = this.state.segments;
    this.set(idleSpeechState(this.state.language));
    const { onSegmentComplete, onTranscriptComplete } = this.callbacks;
    for (const text of texts) onSegmentComplete?.(text);
    onTranscriptComplete?.(texts);
  };

  discardTranscript = (): void => {
    this.release();
    this.set(idleSpeechState(this.state.language));
    this.callbacks.onTranscriptComplete?.([]);
  };

  /** The composer or editor went away. */
  dispose = (): void => {
    this.release();
    if (this.state.isRecording || this.state.isProcessing || this.state.isPendingAccept) this.set(idleSpeechState(this.state.language));
  };

  private onResult(text: string, partial: boolean): void {
    const trimmed = text.trim();
    if (!trimmed) return;
    if (partial) this.set({ transcript: text });
    else this.set({ segments: [...this.state.segments, trimmed], transcript: '' });
  }

  private sendQueued(): void {
    if (this.queue.length === 0) return;
    const pcm = floatsToPcm16(this.queue.splice(0));
    for (let at = 0; at < pcm.byteLength; at += MAX_FRAME_BYTES) this.client?.sendAudio(pcm.slice(at, at + MAX_FRAME_BYTES));
  }

  private tick = (): void => {
    this.frame = null;
    const capture = this.capture;
    if (!capture || !this.streaming) return;
    if (this.bytes.length !== capture.frameSize) {
      this.bytes = new Uint8Array(capture.frameSize);
      this.floats = new Float32Array(capture.frameSize);
    }
    capture.readBytes(this.bytes);
    capture.readFloats(this.floats);
    const level = levelFromBytes(this.bytes);
    if (level !== this.state.audioLevel) this.set({ audioLevel: level });
    const now = this.deps.now();
    if (rootMeanSquare(this.floats) < SILENCE_RMS) {
      if (this.silenceSince === null) this.silenceSince = now;
      else if (now - this.silenceSince > SILENCE_MS) {
        void this.stopRecording();
        return;
      }
    } else {
      this.silenceSince = null;
    }
    this.frame = this.deps.requestFrame(this.tick);
  };

  private stopLoops(): void {
    if (this.sendTimer !== null) clearInterval(this.sendTimer);
    this.sendTimer = null;
    if (this.frame !== null) this.deps.cancelFrame(this.frame);
    this.frame = null;
  }

  private release(): void {
    this.run += 1;
    this.streaming = false;
    this.stopLoops();
    this.capture?.close();
    this.capture = null;
    stopTracks(this.stream);
    this.stream = null;
    this.client?.close();
    this.client = null;
    this.queue = [];
    this.silenceSince = null;
  }
}
