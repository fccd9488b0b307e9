/* global AudioWorkletProcessor, registerProcessor */
// Runs on the audio thread: hands a copy of every block of the first channel to the page,
// which queues them for the sending loop. The block buffers are reused by the engine, hence the copy.
class SpeechCaptureProcessor extends AudioWorkletProcessor {
  process(inputs) {
    const channel = inputs[0] && inputs[0][0];
    if (channel && channel.length > 0) this.port.postMessage(channel.slice(0));
    return true;
  }
}

registerProcessor('speech-capture', SpeechCaptureProcessor);
