// Music as the demo plays it: any sound the browser decodes, made into a WAV file of 8-bit
// unsigned mono samples at the setup file's rate whose samples start at byte 47, where the
// demo starts reading (it never reads a header). A file that already is 8-bit mono at that
// rate is left as it is, so it plays as it would on the PC.
"use strict";

const demoMusicStart = 47;
const wavHeaderBytes = 44;
// What an OfflineAudioContext's rate may be; a rate outside is reached by resampling.
const decodeRateRange = [3000, 384000];

// The fmt chunk of a RIFF WAVE file: { format, channels, rateHz, bits }, or null.
function wavFormat(bytes) {
  const text = (at, length) => String.fromCharCode(...bytes.subarray(at, at + length));
  if (bytes.length < 12 || text(0, 4) !== "RIFF" || text(8, 4) !== "WAVE") {
    return null;
  }
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 12; at + 8 <= bytes.length;) {
    const size = view.getUint32(at + 4, true);
    if (text(at, 4) === "fmt " && size >= 16 && at + 24 <= bytes.length) {
      return { format: view.getUint16(at + 8, true), channels: view.getUint16(at + 10, true),
               rateHz: view.getUint32(at + 12, true), bits: view.getUint16(at + 22, true) };
    }
    at += 8 + size + (size & 1);
  }
  return null;
}

function channelsText(count) {
  return count === 1 ? "mono" : count === 2 ? "stereo" : `${count} channels`;
}

// What the file held, as far as the browser and its header tell.
function soundDescription(wav, decoded) {
  const seconds = `${decoded.duration.toFixed(1)} s`;
  if (wav) {
    const depth = wav.format === 3 ? `${wav.bits}-bit float` : `${wav.bits}-bit`;
    return `${depth} ${channelsText(wav.channels)} at ${wav.rateHz} Hz, ${seconds}`;
  }
  return `${channelsText(decoded.numberOfChannels)}, ${seconds}`;
}

function mixedToMono(decoded) {
  const mono = new Float32Array(decoded.length);
  for (let c = 0; c < decoded.numberOfChannels; c++) {
    const channel = decoded.getChannelData(c);
    for (let i = 0; i < mono.length; i++) {
      mono[i] += channel[i] / decoded.numberOfChannels;
    }
  }
  return mono;
}

// Linear interpolation, for the rates an audio context cannot decode to.
function resampled(samples, fromHz, toHz) {
  const out = new Float32Array(Math.floor((samples.length * toHz) / fromHz));
  for (let i = 0; i < out.length; i++) {
    const at = (i * fromHz) / toHz;
    const left = Math.floor(at);
    const right = Math.min(left + 1, samples.length - 1);
    out[i] = samples[left] + (samples[right] - samples[left]) * (at - left);
  }
  return out;
}

// A WAV file of 8-bit unsigned mono at rateHz, its samples from byte 47 on (three bytes of
// silence after the 44-byte header).
function demoWav(samples, rateHz) {
  const lead = demoMusicStart - wavHeaderBytes;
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
  bytes.fill(128, wavHeaderBytes, demoMusicStart);
  for (let i = 0; i < samples.length; i++) {
    bytes[demoMusicStart + i] = Math.max(0, Math.min(255, Math.round(samples[i] * 128) + 128));
  }
  return bytes;
}

// The file's bytes for the demo, and what was done to them: { bytes, note }. Throws when
// the browser cannot decode it.
async function musicForDemo(file, rateHz) {
  const original = new Uint8Array(await file.arrayBuffer());
  const wav = wavFormat(original);
  if (wav && wav.format === 1 && wav.channels === 1 && wav.bits === 8 && wav.rateHz === rateHz) {
    return { bytes: original, note: `8-bit mono at ${rateHz} Hz, as the demo plays it: used as it is` };
  }
  const decodeRate = Math.min(decodeRateRange[1], Math.max(decodeRateRange[0], rateHz));
  const context = new OfflineAudioContext(1, 1, decodeRate);
  const decoded = await context.decodeAudioData(original.slice().buffer);
  const mono = mixedToMono(decoded);
  const samples = decodeRate === rateHz ? mono : resampled(mono, decodeRate, rateHz);
  return { bytes: demoWav(samples, rateHz),
           note: `${soundDescription(wav, decoded)}, converted to 8-bit unsigned mono at ${rateHz} Hz` };
}
