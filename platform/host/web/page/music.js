// Music as the demo plays it: any sound the browser decodes, made into a WAV file of 8-bit
// unsigned mono samples at the setup file's rate whose samples start where the demo starts
// reading (it never reads a header; the module says where, and the rate). A file that already is 8-bit mono at that
// rate is left as it is, so it plays as it would on the PC.
"use strict";

const wavHeaderBytes = 44;
// The rates every browser's OfflineAudioContext takes; one outside is tried first, and when
// the browser refuses it the sound is decoded at the nearest of these and resampled here.
const surelyDecodedRates = [8000, 96000];

// The fmt chunk of a RIFF WAVE file: { format, channels, rateHz, bits, dataAt, dataBytes },
// format being the extensible format's own subformat where it has one; null for none.
function wavFormat(bytes) {
  const text = (at, length) => String.fromCharCode(...bytes.subarray(at, at + length));
  if (bytes.length < 12 || text(0, 4) !== "RIFF" || text(8, 4) !== "WAVE") {
    return null;
  }
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let format = null;
  for (let at = 12; at + 8 <= bytes.length;) {
    const size = view.getUint32(at + 4, true);
    if (text(at, 4) === "fmt " && size >= 16 && at + 24 <= bytes.length) {
      format = { format: view.getUint16(at + 8, true), channels: view.getUint16(at + 10, true),
                 rateHz: view.getUint32(at + 12, true), bits: view.getUint16(at + 22, true),
                 dataAt: 0, dataBytes: 0 };
      if (format.format === 0xfffe && size >= 40 && at + 34 <= bytes.length) {
        format.format = view.getUint16(at + 32, true);
      }
    } else if (text(at, 4) === "data" && format) {
      format.dataAt = at + 8;
      format.dataBytes = Math.min(size, bytes.length - format.dataAt);
      return format;
    }
    at += 8 + size + (size & 1);
  }
  return format;
}

function channelsText(count) {
  return count === 1 ? "mono" : count === 2 ? "stereo" : `${count} channels`;
}

function wavDepthText(wav) {
  switch (wav.format) {
    case 1: return `${wav.bits}-bit`;
    case 3: return `${wav.bits}-bit float`;
    case 6: return "A-law";
    case 7: return "µ-law";
    default: return `format ${wav.format}`;
  }
}

// What the file held, as far as its header or the browser tell.
function soundDescription(file, wav, sound) {
  const seconds = `${(sound.channels[0].length / sound.rateHz).toFixed(1)} s`;
  if (wav) {
    return `${wavDepthText(wav)} ${channelsText(wav.channels)} at ${wav.rateHz} Hz, ${seconds}`;
  }
  const ending = /\.([a-z0-9]{1,5})$/i.exec(file.name)?.[1].toUpperCase();
  return `${ending ? `${ending} ` : ""}${channelsText(sound.channels.length)}, ${seconds}`;
}

// The samples of a PCM or float WAV file, read here when the browser cannot decode it
// (64-bit float, say): { channels, rateHz }, or null for any other format.
function wavSamples(bytes, wav) {
  const bytesPerSample = wav.bits / 8;
  const readable = (wav.format === 1 && [1, 2, 3, 4].includes(bytesPerSample)) ||
                   (wav.format === 3 && [4, 8].includes(bytesPerSample));
  if (!readable || wav.channels === 0 || wav.rateHz === 0 || wav.dataAt === 0) {
    return null;
  }
  const view = new DataView(bytes.buffer, bytes.byteOffset + wav.dataAt, wav.dataBytes);
  const frames = Math.floor(wav.dataBytes / (bytesPerSample * wav.channels));
  const read = {
    1: (at) => (view.getUint8(at) - 128) / 128,
    2: (at) => view.getInt16(at, true) / 32768,
    3: (at) => ((view.getInt8(at + 2) << 16) | view.getUint16(at, true)) / 8388608,
    4: wav.format === 3 ? (at) => view.getFloat32(at, true)
                        : (at) => view.getInt32(at, true) / 2147483648,
    8: (at) => view.getFloat64(at, true),
  }[bytesPerSample];
  const channels = Array.from({ length: wav.channels }, () => new Float32Array(frames));
  for (let i = 0, at = 0; i < frames; i++) {
    for (const channel of channels) {
      channel[i] = read(at);
      at += bytesPerSample;
    }
  }
  return { channels, rateHz: wav.rateHz };
}

// The file decoded by the browser at rateHz where it can, else at the nearest rate it
// surely takes: { channels, rateHz }.
async function decodedSound(bytes, rateHz) {
  let context;
  try {
    context = new OfflineAudioContext(1, 1, rateHz);
  } catch {
    const [low, high] = surelyDecodedRates;
    context = new OfflineAudioContext(1, 1, Math.min(high, Math.max(low, rateHz)));
  }
  const decoded = await context.decodeAudioData(bytes.slice().buffer);
  const channels = [];
  for (let c = 0; c < decoded.numberOfChannels; c++) {
    channels.push(decoded.getChannelData(c));
  }
  return { channels, rateHz: decoded.sampleRate };
}

function mixedToMono(channels) {
  const mono = new Float32Array(channels[0].length);
  for (const channel of channels) {
    for (let i = 0; i < mono.length; i++) {
      mono[i] += channel[i] / channels.length;
    }
  }
  return mono;
}

// For the rates the browser did not reach itself: down, the mean of the samples that each
// new one spans (which keeps most of what the new rate cannot hold from folding back); up,
// a straight line between neighbours.
function resampled(samples, fromHz, toHz) {
  const out = new Float32Array(Math.floor((samples.length * toHz) / fromHz));
  const step = fromHz / toHz;
  for (let i = 0; i < out.length; i++) {
    const at = i * step;
    if (step > 1) {
      const first = Math.max(0, Math.round(at - step / 2));
      const end = Math.min(samples.length, Math.max(first + 1, Math.round(at + step / 2)));
      let sum = 0;
      for (let j = first; j < end; j++) {
        sum += samples[j];
      }
      out[i] = sum / (end - first);
    } else {
      const left = Math.floor(at);
      const right = Math.min(left + 1, samples.length - 1);
      out[i] = samples[left] + (samples[right] - samples[left]) * (at - left);
    }
  }
  return out;
}

// A WAV file of 8-bit unsigned mono at rateHz, its samples from byte startsAt on (silence
// between the 44-byte header and there), and how many samples were louder than 8 bits hold.
function demoWav(samples, rateHz, startsAt) {
  const lead = startsAt - wavHeaderBytes;
  const dataBytes = lead + samples.length;
  const bytes = new Uint8Array(wavHeaderBytes + dataBytes);
  const view = new DataView(bytes.buffer);
  const put = (at, text) => [...text].forEach((c, i) => { bytes[at + i] = c.charCodeAt(0); });
  put(0, "RIFF");
  view.setUint32(4, 36 + dataBytes, true);
  put(8, "WAVE");
  put(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);  // PCM
  view.setUint16(22, 1, true);  // mono
  view.setUint32(24, rateHz, true);
  view.setUint32(28, rateHz, true);  // bytes per second
  view.setUint16(32, 1, true);  // bytes per sample
  view.setUint16(34, 8, true);
  put(36, "data");
  view.setUint32(40, dataBytes, true);
  bytes.fill(128, wavHeaderBytes, startsAt);
  let clipped = 0;
  for (let i = 0; i < samples.length; i++) {
    const level = Math.round(samples[i] * 128) + 128;
    if (level < 0 || level > 256) {
      clipped++;
    }
    bytes[startsAt + i] = Math.max(0, Math.min(255, level));
  }
  return { bytes, clipped };
}

// What the conversion did to the sound's level, for the overlay: "" when nothing to say.
function levelRemark(bytes, clipped, count, startsAt) {
  if (count > 0 && bytes.subarray(startsAt).every((b) => b === 128)) {
    return "; too quiet for 8 bits: it plays as silence";
  }
  if (clipped > 0) {
    const share = (100 * clipped) / count;
    const percent = share < 0.1 ? "under 0.1" : share.toFixed(1);
    return `; louder than 8 bits hold: ${percent}% of its samples clipped`;
  }
  return "";
}

// The bytes of file (original, as read) for the demo, and what was done to them:
// { bytes, note }. Throws when neither the browser nor the page can read it as sound.
// format: the module's { rateHz, startsAt } of the demo's music.
async function musicForDemo(file, original, { rateHz, startsAt }) {
  const wav = wavFormat(original);
  if (wav && wav.format === 1 && wav.channels === 1 && wav.bits === 8 && wav.rateHz === rateHz) {
    return { bytes: original,
             note: `8-bit mono at ${rateHz} Hz, as the demo plays it: used as it is` };
  }
  let sound;
  try {
    sound = await decodedSound(original, rateHz);
  } catch (error) {
    sound = wav && wavSamples(original, wav);
    if (!sound) {
      throw error;
    }
  }
  if (sound.channels.length === 0 || sound.channels[0].length === 0) {
    throw new Error("it holds no sound");
  }
  const mono = mixedToMono(sound.channels);
  const samples = sound.rateHz === rateHz ? mono : resampled(mono, sound.rateHz, rateHz);
  const { bytes, clipped } = demoWav(samples, rateHz, startsAt);
  return { bytes,
           note: `${soundDescription(file, wav, sound)}, converted to 8-bit unsigned mono at ` +
                 `${rateHz} Hz${levelRemark(bytes, clipped, samples.length, startsAt)}` };
}
