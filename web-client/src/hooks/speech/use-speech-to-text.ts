import { useEffect, useState, useSyncExternalStore } from 'react';
import { dispatchToast } from 'src/tessel';
import { i18n } from 'src/utils/startup/i18n';
import { createAudioCapture, requestMicrophone } from './audio-graph';
import { SpeechSession, type SpeechCallbacks, type SpeechDeps, type StartProblem } from './speech-session';
import { createTranscriptionClient, fetchTranscribeCredentials } from './transcription-client';

export type { SpeechState } from './speech-session';

function notify(problem: StartProblem): void {
  dispatchToast({
    variant: 'error',
    title:
      problem === 'denied'
        ? i18n.t('speech.permissionDenied', 'Microphone permission denied')
        : i18n.t('speech.microphoneUnavailable', 'Could not access microphone'),
  });
}

const browserDeps: SpeechDeps = {
  requestMicrophone,
  fetchCredentials: () => fetchTranscribeCredentials(),
  createClient: (credentials) => createTranscriptionClient(credentials),
  createCapture: createAudioCapture,
  requestFrame: (callback) => requestAnimationFrame(callback),
  cancelFrame: (id) => cancelAnimationFrame(id),
  now: () => performance.now(),
  log: (message) => console.warn(message),
  notify,
};

/**
 * Dictation for one composer or editor. Leaving the view releases the microphone, the audio
 * context and the stream. `deps` replaces the browser's media and transport (tests).
 */
export function useSpeechToText(callbacks: SpeechCallbacks, deps: Partial<SpeechDeps> = {}) {
  const [session] = useState(() => new SpeechSession({ ...browserDeps, ...deps }));
  useEffect(() => {
    session.setCallbacks(callbacks);
  });
  useEffect(() => () => session.dispose(), [session]);
  const state = useSyncExternalStore(session.subscribe, session.getState);
  return {
    state,
    startRecording: session.startRecording,
    stopRecording: session.stopRecording,
    cancelRecording: session.cancelRecording,
    acceptTranscript: session.acceptTranscript,
    discardTranscript: session.discardTranscript,
    setLanguage: session.setLanguage,
  };
}

export type SpeechToText = ReturnType<typeof useSpeechToText>;
