import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { idleSpeechState, type SpeechState } from 'src/hooks/speech/speech-session';
import { initTranslations } from 'src/utils/startup/i18n';
import { formatElapsed, meterBarHeights } from './speech-meter';
import { SpeechRecordingOverlay } from './SpeechRecordingOverlay';

const base: SpeechState = idleSpeechState('auto');

function show(state: Partial<SpeechState>, extra: { showSegments?: boolean; floating?: boolean } = {}) {
  const calls = { onStop: vi.fn(), onCancel: vi.fn(), onAccept: vi.fn(), onDiscard: vi.fn(), onLanguageChange: vi.fn() };
  const view = render(<SpeechRecordingOverlay state={{ ...base, ...state }} showSegments={extra.showSegments ?? true} floating={extra.floating} {...calls} />);
  return { ...calls, view };
}

describe('dictation meter and clock', () => {
  it('rests at 4 px and grows towards the middle, never past 32 px', () => {
    expect(meterBarHeights(0)).toEqual(Array(24).fill(4));
    const loud = meterBarHeights(1);
    expect(loud).toHaveLength(24);
    expect(loud[0]).toBe(4);
    expect(loud[23]).toBe(4);
    expect(loud[11]).toBe(loud[12]);
    expect(Math.max(...loud)).toBe(loud[11]);
    expect(Math.max(...meterBarHeights(7))).toBeLessThanOrEqual(32);
    for (let i = 1; i < 12; i += 1) expect(loud[i]).toBeGreaterThan(loud[i - 1]);
    expect(meterBarHeights(0.5)[11] - 4).toBeCloseTo((loud[11] - 4) / 2, 6);
  });

  it.each([
    [0, '0:00'],
    [7, '0:07'],
    [65, '1:05'],
    [750, '12:30'],
  ])('%d s reads %s', (seconds, text) => expect(formatElapsed(seconds)).toBe(text));
});

describe('SpeechRecordingOverlay', () => {
  beforeAll(() => {
    initTranslations();
  });
  afterEach(cleanup);

  it('shows nothing while idle', () => {
    const { view } = show({});
    expect(view.container.innerHTML).toBe('');
  });

  it('says "Transcribing..." until words come, then lists final texts and the partial one in italics', () => {
    const first = show({ isRecording: true });
    expect(screen.getByText('Transcribing...')).toBeTruthy();
    first.view.unmount();
    show({ isRecording: true, segments: ['first words'], transcript: 'and more' });
    expect(screen.queryByText('Transcribing...')).toBeNull();
    expect(screen.getByText('first words').tagName).toBe('P');
    expect(screen.getByText('and more').tagName).toBe('EM');
  });

  it('shows only the partial text in the floating document card', () => {
    const { view } = show({ isRecording: true, segments: ['reviewed later'], transcript: 'now' }, { showSegments: false, floating: true });
    expect(screen.queryByText('reviewed later')).toBeNull();
    expect(screen.getByText('now')).toBeTruthy();
    expect(view.container.querySelector('.qv-speech--floating')).not.toBeNull();
  });

  it('offers the ten languages, stops and closes while recording', () => {
    const calls = show({ isRecording: true, language: 'xx-XX' as SpeechState['language'] });
    const select = screen.getByRole('button', { name: 'Language' });
    expect(select.textContent).toBe('Auto-detect');
    fireEvent.pointerDown(select, { button: 0, pointerType: 'mouse' });
    expect(screen.getAllByRole('menuitemradio').map((o) => o.textContent)).toEqual([
      'Auto-detect',
      'English',
      'Español',
      'Français',
      'Deutsch',
      'Italiano',
      'Português',
      '日本語',
      '한국어',
      '中文',
    ]);
    fireEvent.click(screen.getByRole('menuitemradio', { name: '日本語' }));
    expect(calls.onLanguageChange).toHaveBeenCalledWith('ja-JP');
    fireEvent.click(screen.getByRole('button', { name: 'Stop recording' }));
    expect(calls.onStop).toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(calls.onCancel).toHaveBeenCalled();
    expect(calls.onDiscard).not.toHaveBeenCalled();
  });

  it('shows "Processing..." after stop', () => {
    show({ isProcessing: true });
    expect(screen.getByText('Processing...')).toBeTruthy();
  });

  it('reviews each text as a paragraph with Discard and Insert; closing discards', () => {
    const calls = show({ isPendingAccept: true, segments: ['one', 'two'] });
    expect(screen.getByText('Review transcription')).toBeTruthy();
    expect(screen.getByText('one').tagName).toBe('P');
    expect(screen.getByText('two').tagName).toBe('P');
    fireEvent.click(screen.getByRole('button', { name: 'Insert' }));
    expect(calls.onAccept).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Discard' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(calls.onDiscard).toHaveBeenCalledTimes(2);
    expect(calls.onCancel).not.toHaveBeenCalled();
  });
});
