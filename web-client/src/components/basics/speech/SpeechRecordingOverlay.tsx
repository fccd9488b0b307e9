import './speech.css';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { SpeechState } from 'src/hooks/speech/speech-session';
import { isSpeechLanguage, SPEECH_LANGUAGES, type SpeechLanguage } from 'src/hooks/speech/speech-constants';
import { Button, PlainButton, Select } from 'src/tessel';
import { formatElapsed, meterBarHeights } from './speech-meter';

export interface SpeechRecordingOverlayProps {
  state: SpeechState;
  onStop: () => void;
  onCancel: () => void;
  onAccept: () => void;
  onDiscard: () => void;
  onLanguageChange: (language: SpeechLanguage) => void;
  /** The composer lists final texts as they come; a document reviews them afterwards. */
  showSegments: boolean;
  /** A card at the bottom right above everything (documents) instead of covering the input. */
  floating?: boolean;
}

/** Seconds since recording began, counted once per second. */
function useElapsedSeconds(running: boolean): number {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    if (!running) return undefined;
    const timer = setInterval(() => setSeconds((s) => s + 1), 1000);
    return () => {
      clearInterval(timer);
      setSeconds(0);
    };
  }, [running]);
  return seconds;
}

/** Recording, processing and review of one dictation; nothing while idle. */
export function SpeechRecordingOverlay(props: SpeechRecordingOverlayProps) {
  const { state, onStop, onCancel, onAccept, onDiscard, onLanguageChange, showSegments, floating = false } = props;
  const { t } = useTranslation();
  const seconds = useElapsedSeconds(state.isRecording);
  const active = state.isRecording || state.isProcessing || state.isPendingAccept;
  if (!active) return null;

  const className = ['qv-speech', floating ? 'qv-speech--floating' : 'qv-speech--inline'].join(' ');
  const close = (
    <PlainButton
      type="button"
      className="qv-speech__close"
      aria-label={t('speech.close', 'Close')}
      onClick={state.isPendingAccept ? onDiscard : onCancel}
    >
      ×
    </PlainButton>
  );

  if (state.isPendingAccept) {
    return (
      <div className={className} role="dialog" aria-label={t('speech.review', 'Review transcription')} data-testid="speech-review">
        <div className="qv-speech__header">
          <strong>{t('speech.review', 'Review transcription')}</strong>
          {close}
        </div>
        <div className="qv-speech__texts">
          {state.segments.map((text, i) => (
            <p key={i}>{text}</p>
          ))}
        </div>
        <div className="qv-speech__actions">
          <Button variant="secondary" size="small" onClick={onDiscard}>
            {t('speech.discard', 'Discard')}
          </Button>
          <Button variant="primary" size="small" onClick={onAccept}>
            {t('speech.insert', 'Insert')}
          </Button>
        </div>
      </div>
    );
  }

  if (state.isProcessing) {
    return (
      <div className={className} role="status" data-testid="speech-processing">
        <div className="qv-speech__processing">
          <span className="qv-speech__spinner" aria-hidden="true" />
          {t('speech.processing', 'Processing...')}
        </div>
      </div>
    );
  }

  const segments = showSegments ? state.segments : [];
  const nothingYet = segments.length === 0 && !state.transcript;
  const current = isSpeechLanguage(state.language) ? state.language : 'auto';
  return (
    <div className={className} role="dialog" aria-label={t('speech.recording', 'Recording')} data-testid="speech-recording">
      <div className="qv-speech__header">
        <Select
          className="qv-speech__language"
          aria-label={t('speech.language', 'Language')}
          value={current}
          options={SPEECH_LANGUAGES.map((l) => ({ value: l.code, label: l.code === 'auto' ? t('speech.autoDetect', 'Auto-detect') : l.label }))}
          onChange={(code) => onLanguageChange(code as SpeechLanguage)}
        />
        {close}
      </div>
      <div className="qv-speech__texts" aria-live="polite">
        {nothingYet ? <span className="qv-speech__hint">{t('speech.transcribing', 'Transcribing...')}</span> : null}
        {segments.map((text, i) => (
          <p key={i}>{text}</p>
        ))}
        {state.transcript ? <em data-testid="speech-partial">{state.transcript}</em> : null}
      </div>
      <div className="qv-speech__footer">
        <div className="qv-speech__meter" aria-hidden="true">
          {meterBarHeights(state.audioLevel).map((height, i) => (
            <span key={i} style={{ height: `${height}px` }} />
          ))}
        </div>
        <span className="qv-speech__elapsed">{formatElapsed(seconds)}</span>
        <PlainButton type="button" className="qv-speech__stop" aria-label={t('speech.stop', 'Stop recording')} onClick={onStop}>
          <span aria-hidden="true" />
        </PlainButton>
      </div>
    </div>
  );
}
