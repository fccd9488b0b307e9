// Timing and format of dictation, shared by the capture, the sending loop and the views.

export const SAMPLE_RATE = 16000;
/** Root mean square of the float samples below which a frame counts as silence. */
export const SILENCE_RMS = 0.02;
/** A pause this long stops the recording as if stop were pressed. */
export const SILENCE_MS = 3000;
export const SEND_INTERVAL_MS = 100;
/** How long the last results are awaited after stop. */
export const STOP_WAIT_MS = 500;
/**
 * The recogniser answers "done" only after it has worked through the tail of the audio, which
 * can take longer than the wait above on a loaded server; beyond this the texts so far are kept.
 */
export const DONE_GRACE_MS = 1500;
export const ANALYSER_FFT_SIZE = 2048;
export const ANALYSER_SMOOTHING = 0.3;
export const CAPTURE_PROCESSOR = 'speech-capture';

export const SPEECH_LANGUAGES = [
  { code: 'auto', label: 'Auto-detect' },
  { code: 'en-US', label: 'English' },
  { code: 'es-ES', label: 'Español' },
  { code: 'fr-FR', label: 'Français' },
  { code: 'de-DE', label: 'Deutsch' },
  { code: 'it-IT', label: 'Italiano' },
  { code: 'pt-BR', label: 'Português' },
  { code: 'ja-JP', label: '日本語' },
  { code: 'ko-KR', label: '한국어' },
  { code: 'zh-CN', label: '中文' },
] as const;

export type SpeechLanguage = (typeof SPEECH_LANGUAGES)[number]['code'];

export function isSpeechLanguage(code: string): code is SpeechLanguage {
  return SPEECH_LANGUAGES.some((l) => l.code === code);
}
