/**
 * The program's short sounds, synthesised with Web Audio (the ringtone excepted). Playing never
 * throws: a page without audio, or one the browser keeps silent, simply stays quiet.
 */

export type SoundName = 'message' | 'notification' | 'ringing';

interface Note {
  type: OscillatorType;
  frequency: number;
  /** Seconds from the start of the sound. */
  start: number;
  duration: number;
  peak: number;
}

const VOICES: Readonly<Record<'message' | 'notification' | 'chime', readonly Note[]>> = {
  message: [
    { type: 'sine', frequency: 784, start: 0, duration: 0.09, peak: 0.035 },
    { type: 'sine', frequency: 1046.5, start: 0.055, duration: 0.11, peak: 0.03 },
  ],
  notification: [
    { type: 'triangle', frequency: 880, start: 0, duration: 0.28, peak: 0.045 },
    { type: 'sine', frequency: 1318.5, start: 0.02, duration: 0.22, peak: 0.02 },
  ],
  chime: [
    { type: 'sine', frequency: 880, start: 0, duration: 0.32, peak: 0.06 },
    { type: 'sine', frequency: 1318.5, start: 0.085, duration: 0.32, peak: 0.06 },
  ],
};

const RINGTONE_URL = '/sounds/ringcall.mp3';
const RINGTONE_VOLUME = 0.45;

let context: AudioContext | null = null;
let ringtone: HTMLAudioElement | null = null;

function audioContext(): AudioContext | null {
  if (context) return context;
  const Ctor =
    typeof window === 'undefined'
      ? undefined
      : (window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext);
  if (!Ctor) return null;
  try {
    context = new Ctor();
  } catch {
    return null;
  }
  return context;
}

/** Browsers keep the context suspended until the page has been interacted with. */
function ready(): AudioContext | null {
  const ctx = audioContext();
  if (ctx && ctx.state === 'suspended') void ctx.resume().catch(() => undefined);
  return ctx;
}

function playNotes(notes: readonly Note[]): void {
  const ctx = ready();
  if (!ctx) return;
  const t0 = ctx.currentTime;
  for (const note of notes) {
    const oscillator = ctx.createOscillator();
    const gain = ctx.createGain();
    oscillator.type = note.type;
    oscillator.frequency.value = note.frequency;
    const start = t0 + note.start;
    const end = start + note.duration;
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(note.peak, start + Math.min(0.015, note.duration / 3));
    gain.gain.exponentialRampToValueAtTime(0.0001, end);
    oscillator.connect(gain);
    gain.connect(ctx.destination);
    oscillator.start(start);
    oscillator.stop(end + 0.02);
  }
}

function quietly(play: () => void): void {
  try {
    play();
  } catch {
    // A sound is never worth an error.
  }
}

/** Ends a looping ringtone. */
export function stop(): void {
  quietly(() => {
    if (!ringtone) return;
    ringtone.pause();
    ringtone.currentTime = 0;
    ringtone = null;
  });
}

function ring(): void {
  stop();
  if (typeof Audio === 'undefined') return;
  const audio = new Audio(RINGTONE_URL);
  audio.loop = true;
  audio.volume = RINGTONE_VOLUME;
  ringtone = audio;
  void audio.play()?.catch?.(() => undefined);
}

export function sound(name: SoundName): void {
  quietly(() => (name === 'ringing' ? ring() : playNotes(VOICES[name])));
}

/** A task became completed. */
export function chime(): void {
  quietly(() => playNotes(VOICES.chime));
}

/** Something deleted dissolves on screen: fading, band-passed noise. */
export function crumble(): void {
  quietly(() => {
    const ctx = ready();
    if (!ctx) return;
    const seconds = 0.75;
    const buffer = ctx.createBuffer(1, Math.floor(ctx.sampleRate * seconds), ctx.sampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < data.length; i += 1) data[i] = (Math.random() * 2 - 1) * Math.pow(1 - i / data.length, 1.5);
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    const filter = ctx.createBiquadFilter();
    filter.type = 'bandpass';
    filter.Q.value = 0.8;
    const t0 = ctx.currentTime;
    filter.frequency.setValueAtTime(2600, t0);
    filter.frequency.exponentialRampToValueAtTime(420, t0 + 0.7);
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(0, t0);
    gain.gain.linearRampToValueAtTime(0.05, t0 + 0.03);
    gain.gain.exponentialRampToValueAtTime(0.0001, t0 + 0.72);
    source.connect(filter);
    filter.connect(gain);
    gain.connect(ctx.destination);
    source.start(t0);
    source.stop(t0 + seconds);
  });
}
