// The page's video. While the visitor records, the machine hands over every picture at 70 a
// second of machine time in --record's 640x480 4:3 frame (4:2:0, BT.601), still screens too,
// and the card's sound laid on the same time (page_video.h); the browser encodes them
// (WebCodecs: VP9, else VP8, and Opus) and webm-muxer.js, loaded at the first recording,
// writes the WebM file, with its duration and cues. So the video holds what the machine
// showed, however often the page painted.
"use strict";

const videoFrame = { width: 640, height: 480, framesPerSecond: 70 };
// A key frame every two seconds, for seeking.
const keyFrameEvery = 2 * videoFrame.framesPerSecond;
// Pictures waiting to be encoded beyond this: the browser cannot keep up, and the video
// ends there rather than fill the memory.
const encodeQueueLimit = 2 * videoFrame.framesPerSecond;
const videoCodecs = [["vp09.00.10.08", "V_VP9"], ["vp8", "V_VP8"]];

const video = {
  session: null,  // the recording going on, or being saved
  number: 0,
  muxer: null,  // the promise of webm-muxer.js's exports

  supported() {
    return typeof VideoEncoder === "function" && typeof AudioEncoder === "function" &&
           typeof VideoFrame === "function" && typeof AudioData === "function";
  },

  loadMuxer() {
    this.muxer ??= new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "webm-muxer.js";
      script.onload = () => resolve(window.WebMMuxer);
      script.onerror = () => {
        this.muxer = null;
        reject(new Error("webm-muxer.js did not load"));
      };
      document.head.append(script);
    });
    return this.muxer;
  },

  async start() {
    this.show("starting");
    try {
      const { Muxer, ArrayBufferTarget } = await this.loadMuxer();
      let chosen = null;
      for (const [codec, trackCodec] of videoCodecs) {
        const config = { codec, width: videoFrame.width, height: videoFrame.height,
                         framerate: videoFrame.framesPerSecond, bitrate: 2_500_000,
                         latencyMode: "realtime" };
        if ((await VideoEncoder.isConfigSupported(config)).supported) {
          chosen = { config, trackCodec };
          break;
        }
      }
      if (!chosen) throw new Error("this browser encodes neither VP9 nor VP8");
      if (state.phase !== "running") {
        this.show("idle");
        return;
      }
      const rateHz = moduleCall.videoStart();
      if (rateHz === 0) {
        this.show("idle");
        return;
      }
      this.session = new VideoSession(Muxer, ArrayBufferTarget, chosen, rateHz);
      state.video = { recording: true, frames: 0, soundSamples: 0, error: null };
      this.show("recording");
    } catch (error) {
      this.failed(error);
    }
  },

  stop() {
    if (this.session && !this.session.ending) {
      moduleCall.videoStop();
    }
  },

  // ---- Called by the demo while it records: whatever goes wrong ends the video, never
  // the demo ----
  frames(picture, firstFrame, count) {
    try {
      this.session?.frames(picture, firstFrame, count);
    } catch (error) {
      this.failed(error);
    }
  },

  sound(bytes) {
    try {
      this.session?.sound(bytes);
    } catch (error) {
      this.failed(error);
    }
  },

  async end() {
    const session = this.session;
    if (!session || session.ending) return;
    this.show("saving");
    try {
      const bytes = await session.finish();
      download(new Blob([bytes], { type: "video/webm" }),
               `taedquen-${String(++this.number).padStart(4, "0")}.webm`);
      state.video.recording = false;
      this.show("idle");
    } catch (error) {
      this.failed(error);
    }
    this.session = null;
  },

  failed(error) {
    const message = String(error?.message ?? error);
    console.warn(`taedquen: the video: ${message}`);
    const session = this.session;
    // The machine's end of it comes back through end(), which then finds no session; asked
    // for once the module has given the browser its turn, as a failure may come in the
    // middle of its handing over.
    this.session = null;
    session?.close();
    if (session && !session.ending) {
      queueMicrotask(() => moduleCall.videoStop());
    }
    state.video = { ...state.video, recording: false, error: message };
    this.show("idle");
    $("video").title = `The video could not be made: ${message}`;
  },

  show(step) {
    const button = $("video");
    button.setAttribute("aria-pressed", String(step === "recording"));
    button.textContent = { idle: "Record video", starting: "Starting video…",
                           recording: "Stop video", saving: "Saving video…" }[step];
    button.disabled = step === "starting" || step === "saving" || state.phase !== "running";
  },
};
state.video = { recording: false, frames: 0, soundSamples: 0, error: null };
Module.page.video = video;

// One recording: its two encoders and the muxer they feed.
class VideoSession {
  constructor(Muxer, ArrayBufferTarget, chosen, rateHz) {
    this.rateHz = rateHz;
    this.picture = null;  // the VideoFrame of the last picture handed
    this.samples = 0;
    this.ending = false;
    this.error = null;
    this.target = new ArrayBufferTarget();
    this.muxer = new Muxer({
      target: this.target,
      video: { codec: chosen.trackCodec, width: videoFrame.width, height: videoFrame.height,
               frameRate: videoFrame.framesPerSecond },
      audio: { codec: "A_OPUS", sampleRate: rateHz, numberOfChannels: 1 },
    });
    const failed = (error) => {
      this.error ??= error;
      if (!this.ending) queueMicrotask(() => video.failed(error));
    };
    this.videoEncoder = new VideoEncoder({
      output: (chunk, meta) => this.muxer.addVideoChunk(chunk, meta), error: failed });
    this.videoEncoder.configure(chosen.config);
    this.audioEncoder = new AudioEncoder({
      output: (chunk, meta) => this.muxer.addAudioChunk(chunk, meta), error: failed });
    this.audioEncoder.configure({ codec: "opus", sampleRate: rateHz, numberOfChannels: 1,
                                  bitrate: 96000 });
  }

  static timestampUs(frame) {
    return Math.round((frame * 1e6) / videoFrame.framesPerSecond);
  }

  frames(picture, firstFrame, count) {
    if (this.error) return;
    if (picture) {
      this.picture?.close();
      this.picture = new VideoFrame(picture, {
        format: "I420", codedWidth: videoFrame.width, codedHeight: videoFrame.height,
        timestamp: VideoSession.timestampUs(firstFrame),
        colorSpace: { primaries: "smpte170m", transfer: "smpte170m", matrix: "smpte170m",
                      fullRange: false },
      });
    }
    for (let n = firstFrame; n < firstFrame + count; n++) {
      const timestamp = VideoSession.timestampUs(n);
      const frame = new VideoFrame(this.picture, {
        timestamp, duration: VideoSession.timestampUs(n + 1) - timestamp });
      this.videoEncoder.encode(frame, { keyFrame: n % keyFrameEvery === 0 });
      frame.close();
    }
    state.video.frames = firstFrame + count;
    if (this.videoEncoder.encodeQueueSize > encodeQueueLimit) {
      video.failed(new Error("the browser could not encode the pictures as fast as they came"));
    }
  }

  sound(bytes) {
    if (this.error) return;
    const floats = new Float32Array(bytes.length);
    for (let i = 0; i < bytes.length; i++) {
      floats[i] = (bytes[i] - 128) / 128;
    }
    const data = new AudioData({
      format: "f32", sampleRate: this.rateHz, numberOfFrames: floats.length,
      numberOfChannels: 1, timestamp: Math.round((this.samples * 1e6) / this.rateHz),
      data: floats });
    this.audioEncoder.encode(data);
    data.close();
    this.samples += floats.length;
    state.video.soundSamples = this.samples;
  }

  // The file's bytes, once both encoders have given all they hold.
  async finish() {
    this.ending = true;
    await Promise.all([this.videoEncoder.flush(), this.audioEncoder.flush()]);
    this.close();
    if (this.error) throw this.error;
    this.muxer.finalize();
    return this.target.buffer;
  }

  close() {
    this.picture?.close();
    for (const encoder of [this.videoEncoder, this.audioEncoder]) {
      if (encoder.state !== "closed") encoder.close();
    }
  }
}

$("video").addEventListener("click", () => {
  if (video.session) video.stop();
  else video.start();
  canvas.focus();
});
if (!video.supported()) {
  $("video").title = "This browser cannot encode video (it has no WebCodecs)";
}
