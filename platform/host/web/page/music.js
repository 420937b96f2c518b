// Music as the demo plays it, from any sound file a visitor gives: the browser decodes it and
// the module makes of it what the demo plays, at the setup file's rate, and places it
// (app/page/page_music.h says how; a file that already plays as it is is left so, one the
// browser cannot decode but the module can read, a 64-bit float WAV, read there).
"use strict";

// The rates every browser's OfflineAudioContext takes; one outside is tried first, and when
// the browser refuses it the sound is decoded at the nearest of these (the module resamples).
const surelyDecodedRates = [8000, 96000];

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

// Places the music made from file (its bytes given): { place, note }, or throws the module's
// refusal.
async function placeMusic(file, bytes) {
  const rateHz = moduleCall.musicDecodeRate(bytes);
  let channels = [];
  let decodedRateHz = 0;
  let why = "";
  if (rateHz > 0) {
    try {
      ({ channels, rateHz: decodedRateHz } = await decodedSound(bytes, rateHz));
    } catch (error) {
      why = String(error.message || error);
    }
  }
  const samples = new Float32Array(channels.reduce((sum, channel) => sum + channel.length, 0));
  let at = 0;
  for (const channel of channels) {
    samples.set(channel, at);
    at += channel.length;
  }
  return moduleCall.placeMusic(file.name, bytes, samples, channels.length, decodedRateHz, why);
}
