// The browser side of capture: microphone → analyser (meter) and worklet (samples) → silent output.
// Served as its own file: the page's content rules may refuse a worklet from a data address.
import workletUrl from './speech-capture-worklet.js?url&no-inline';
import { ANALYSER_FFT_SIZE, ANALYSER_SMOOTHING, CAPTURE_PROCESSOR, SAMPLE_RATE } from './speech-constants';

/** What the dictation loop reads from and releases; faked in tests, where there is no audio. */
export interface AudioCapture {
  /** Byte samples (128 = silence) for the meter. */
  readBytes: (into: Uint8Array) => void;
  /** Float samples for the silence test. */
  readFloats: (into: Float32Array) => void;
  readonly frameSize: number;
  close: () => void;
}

export const MICROPHONE_CONSTRAINTS: MediaStreamConstraints = {
  audio: { channelCount: 1, sampleRate: SAMPLE_RATE, echoCancellation: true, noiseSuppression: true },
};

export function requestMicrophone(): Promise<MediaStream> {
  if (!navigator.mediaDevices?.getUserMedia) return Promise.reject(new Error('No microphone access in this browser'));
  return navigator.mediaDevices.getUserMedia(MICROPHONE_CONSTRAINTS);
}

export async function createAudioCapture(stream: MediaStream, onBlock: (samples: Float32Array) => void): Promise<AudioCapture> {
  if (typeof AudioWorkletNode === 'undefined' || typeof AudioContext === 'undefined') throw new Error('Audio worklets are not supported');
  const context = new AudioContext({ sampleRate: SAMPLE_RATE });
  try {
    await context.audioWorklet.addModule(workletUrl);
    const source = context.createMediaStreamSource(stream);
    const analyser = context.createAnalyser();
    analyser.fftSize = ANALYSER_FFT_SIZE;
    analyser.smoothingTimeConstant = ANALYSER_SMOOTHING;
    const processor = new AudioWorkletNode(context, CAPTURE_PROCESSOR);
    processor.port.onmessage = (event: MessageEvent<Float32Array>) => onBlock(event.data);
    // The worklet only runs while its output is pulled; a gain of 0 keeps it pulled and silent.
    const mute = context.createGain();
    mute.gain.value = 0;
    source.connect(analyser);
    source.connect(processor);
    processor.connect(mute);
    mute.connect(context.destination);
    if (context.state === 'suspended') await context.resume();
    return {
      frameSize: analyser.fftSize,
      readBytes: (into) => analyser.getByteTimeDomainData(into as Uint8Array<ArrayBuffer>),
      readFloats: (into) => analyser.getFloatTimeDomainData(into as Float32Array<ArrayBuffer>),
      close: () => {
        processor.port.onmessage = null;
        source.disconnect();
        processor.disconnect();
        mute.disconnect();
        void context.close().catch(() => undefined);
      },
    };
  } catch (error) {
    void context.close().catch(() => undefined);
    throw error;
  }
}
