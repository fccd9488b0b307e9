// The transcription service behind dictation. The server's credentials answer names the provider;
// only the local one (a WebSocket to the workspace server) exists here.
import { config } from 'src/utils/startup/config';
import { LocalTranscriptionClient } from './local-transcription-client';
import type { SpeechLanguage } from './speech-constants';

export interface TranscribeCredentials {
  accessKeyId: string;
  secretAccessKey: string;
  sessionToken: string;
  region: string;
  provider?: string;
  endpoint?: string;
}

export interface TranscriptionHandlers {
  /** A partial text replaces the previous partial; a final one is a finished segment. */
  onResult: (text: string, partial: boolean) => void;
  onError: (message: string) => void;
}

/** One stream of audio to one transcription; single use. */
export interface TranscriptionClient {
  /** Resolves once the service accepted the stream; rejects when it was refused. */
  start: (language: SpeechLanguage, handlers: TranscriptionHandlers) => Promise<void>;
  /** 16-bit little-endian mono PCM at 16000 Hz. */
  sendAudio: (pcm: ArrayBuffer) => void;
  /** Ends the audio and waits, at most `timeoutMs`, for the last results. */
  finish: (timeoutMs: number) => Promise<void>;
  close: () => void;
}

export function credentialsError(status: number): Error {
  return new Error(`Failed to fetch transcribe credentials: ${status}`);
}

export async function fetchTranscribeCredentials(fetchImpl: typeof fetch = (...a) => fetch(...a)): Promise<TranscribeCredentials> {
  const response = await fetchImpl(`${config.apiUrl}/api/transcribe/token`, { method: 'GET', credentials: 'include' });
  if (!response.ok) throw credentialsError(response.status);
  return (await response.json()) as TranscribeCredentials;
}

/** The workspace server's HTTP address as a WebSocket address (http → ws, https → wss). */
export function socketBase(apiUrl: string): string {
  return apiUrl.replace(/^http/i, 'ws').replace(/\/+$/, '');
}

/**
 * Only a path on our own server is followed: an answer naming another host would send the
 * microphone's audio and the session token there.
 */
function streamPath(endpoint: string | undefined): string {
  const path = endpoint ?? '/api/transcribe/stream';
  if (!path.startsWith('/') || path.startsWith('//') || path.includes('\\')) throw new Error('Unexpected transcription endpoint');
  return path;
}

export function createTranscriptionClient(credentials: TranscribeCredentials, apiUrl: string = config.apiUrl): TranscriptionClient {
  const provider = credentials.provider ?? 'local';
  if (provider !== 'local') throw new Error(`Unsupported transcription provider: ${provider}`);
  const base = `${socketBase(apiUrl)}${streamPath(credentials.endpoint)}`;
  return new LocalTranscriptionClient(base, credentials.sessionToken);
}
