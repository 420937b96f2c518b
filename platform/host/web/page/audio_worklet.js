// The card's stream on the audio thread: plays the queued samples in order, starts after a
// prebuffer (and again after running dry), and reports what it played and every time it
// ran dry while more sound was coming.
class CardStream extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.prebufferFrames = options.processorOptions.prebufferFrames;
    this.queue = [];
    this.offset = 0;  // into queue[0]
    this.queued = 0;
    this.playing = false;
    this.active = false;
    this.report = { framesPlayed: 0, nonSilentFrames: 0, peak: 0, gaps: 0 };
    this.sinceReport = 0;
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message.drop) {
        this.queue = [];
        this.offset = 0;
        this.queued = 0;
        this.playing = false;
      }
      if (message.samples) {
        this.queue.push(message.samples);
        this.queued += message.samples.length;
      }
      if (message.active !== undefined) {
        this.active = message.active;
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.playing) {
      this.playing = this.queued >= this.prebufferFrames || (!this.active && this.queued > 0);
    }
    let filled = 0;
    while (this.playing && filled < out.length && this.queue.length > 0) {
      const chunk = this.queue[0];
      const n = Math.min(out.length - filled, chunk.length - this.offset);
      for (let i = 0; i < n; i++) {
        const sample = chunk[this.offset + i];
        out[filled + i] = sample;
        const level = Math.abs(sample);
        if (level > 0) {
          this.report.nonSilentFrames++;
          if (level > this.report.peak) {
            this.report.peak = level;
          }
        }
      }
      filled += n;
      this.offset += n;
      this.queued -= n;
      this.report.framesPlayed += n;
      if (this.offset === chunk.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    out.fill(0, filled);
    if (this.playing && filled < out.length) {
      this.playing = false;
      if (this.active) {
        this.report.gaps++;
      }
    }
    this.sinceReport += out.length;
    if (this.sinceReport >= sampleRate / 10) {
      this.port.postMessage(this.report);
      this.report = { framesPlayed: 0, nonSilentFrames: 0, peak: 0, gaps: 0 };
      this.sinceReport = 0;
    }
    return true;
  }
}

registerProcessor("card-stream", CardStream);
