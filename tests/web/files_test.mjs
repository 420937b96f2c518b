// The visitor's music in the page, in a real browser (Debian's chromium, headless, driven by
// playwright-core): a 16-bit stereo WAV at 44.1 kHz and an ogg of it, picked on the start
// overlay, reach the audio graph as the test's own conversion has them (mixed to mono,
// resampled to the setup file's rate, 8-bit unsigned); an 8-bit mono file at that rate
// plays byte for byte, and one the browser cannot decode is refused on the overlay while the
// bundled music plays. Then the overlay with such files, at a desktop's size and a phone's.
// TAEDQUEN_PAGE_SHOTS=DIR saves the overlays as PNG files.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { launchChromium, pageFolder, quickSetupFile, top } from "./browser.mjs";
import { servePage } from "./serve.mjs";

const shots = process.env.TAEDQUEN_PAGE_SHOTS;
const demoMusicStart = 47;
// Enough of the music to tell its waveform (the page keeps up to 32768 of the first samples).
const heardSamples = 12000;

let server;
let browser;
let scratch;

before(async () => {
  server = await servePage(pageFolder);
  browser = await launchChromium(chromium);
  scratch = mkdtempSync(path.join(tmpdir(), "taedquen-files-"));
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A PCM WAV file of channels (arrays of samples from -1 to 1) at rateHz, 8 or 16 bits.
function wavFile(channels, rateHz, bits) {
  const frames = channels[0].length;
  const bytesPerSample = bits / 8;
  const dataBytes = frames * channels.length * bytesPerSample;
  const file = Buffer.alloc(44 + dataBytes);
  file.write("RIFF", 0, "latin1");
  file.writeUInt32LE(36 + dataBytes, 4);
  file.write("WAVEfmt ", 8, "latin1");
  file.writeUInt32LE(16, 16);
  file.writeUInt16LE(1, 20);
  file.writeUInt16LE(channels.length, 22);
  file.writeUInt32LE(rateHz, 24);
  file.writeUInt32LE(rateHz * channels.length * bytesPerSample, 28);
  file.writeUInt16LE(channels.length * bytesPerSample, 32);
  file.writeUInt16LE(bits, 34);
  file.write("data", 36, "latin1");
  file.writeUInt32LE(dataBytes, 40);
  let at = 44;
  for (let i = 0; i < frames; i++) {
    for (const channel of channels) {
      if (bits === 8) {
        file.writeUInt8(Math.round(channel[i] * 127) + 128, at);
      } else {
        file.writeInt16LE(Math.round(channel[i] * 32767), at);
      }
      at += bytesPerSample;
    }
  }
  return file;
}

// Three seconds that no wrong rate or channel mix passes for: a steady tone on the left, a
// rising chirp on the right, both well below half of any rate the test plays them at.
function testSignal(rateHz, seconds = 3) {
  const frames = Math.round(rateHz * seconds);
  const left = new Float64Array(frames);
  const right = new Float64Array(frames);
  for (let i = 0; i < frames; i++) {
    const t = i / rateHz;
    left[i] = 0.45 * Math.sin(2 * Math.PI * 330 * t);
    right[i] = 0.4 * Math.sin(2 * Math.PI * (150 * t + (1350 / seconds / 2) * t * t));
  }
  return [left, right];
}

// The test's own conversion of a 16-bit PCM WAV made by wavFile: its channels mixed to mono,
// resampled to rateHz by straight lines between neighbours, 8-bit unsigned.
function convertedByTest(wav, rateHz) {
  const channels = wav.readUInt16LE(22);
  const fromHz = wav.readUInt32LE(24);
  const frames = (wav.length - 44) / (2 * channels);
  const mono = new Float64Array(frames);
  for (let i = 0; i < frames; i++) {
    for (let c = 0; c < channels; c++) {
      mono[i] += wav.readInt16LE(44 + 2 * (i * channels + c)) / 32768 / channels;
    }
  }
  const out = new Uint8Array(Math.floor((frames * rateHz) / fromHz));
  for (let i = 0; i < out.length; i++) {
    const at = (i * fromHz) / rateHz;
    const left = Math.floor(at);
    const right = Math.min(left + 1, frames - 1);
    const level = mono[left] + (mono[right] - mono[left]) * (at - left);
    out[i] = Math.max(0, Math.min(255, Math.round(level * 128) + 128));
  }
  return out;
}

// How closely heard follows expected (both 8-bit unsigned), at the shift of a few samples
// that fits best (the browser's resampler may delay the sound a little): the correlation
// of the two about their midpoint 128, the root mean square of their difference in 8-bit
// steps, and heard's own level in those steps.
function likeness(heard, expected, maxShift = 24) {
  let best = { correlation: -Infinity };
  const count = Math.min(heard.length, expected.length) - maxShift;
  for (let shift = -maxShift; shift <= maxShift; shift++) {
    let xy = 0, xx = 0, yy = 0, error = 0;
    for (let i = maxShift; i < count; i++) {
      const x = heard[i] - 128;
      const y = expected[i + shift] - 128;
      xy += x * y;
      xx += x * x;
      yy += y * y;
      error += (x - y) ** 2;
    }
    const correlation = xy / Math.sqrt(xx * yy || 1);
    if (correlation > best.correlation) {
      const n = count - maxShift;
      best = { shift, correlation, rmsError: Math.sqrt(error / n), level: Math.sqrt(xx / n) };
    }
  }
  return best;
}

// A fresh page with files picked on its overlay (each list in a pick of its own) and placed;
// gives the page and what the overlay says of the music.
async function pagePicking(...picks) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.taedquen.phase === "ready");
  for (const files of picks) {
    await page.setInputFiles("#picker", files);
    // The files are placed one pass at a time, each pick's pass after the last one's.
    await page.evaluate(() => filesSettled);
  }
  const music = await page.evaluate(() =>
    window.taedquen.userFiles.find((entry) => entry.kind === "music"));
  return { page, music, errors, overlay: await page.textContent("#files") };
}

// Starts the demo on the page and gives the first samples that reach its audio graph, with
// the graph's rate.
async function heardAfterStart(page) {
  await page.click("#start");
  await page.waitForFunction((count) => window.taedquen.audio.firstSamples.length >= count,
                             heardSamples, { polling: 100, timeout: 30000 });
  return page.evaluate(() => ({ samples: window.taedquen.audio.firstSamples,
                                rateHz: window.taedquen.audio.contextRateHz }));
}

const setupFile = (buffer) => ({ name: "SetupC.ini", mimeType: "text/plain", buffer });

// The quick setup file with the music played at rateHz.
function quickSetupAt(rateHz) {
  const lines = quickSetupFile().toString("latin1").split("\r\n");
  lines[10] = String(rateHz);
  return Buffer.from(lines.join("\r\n"), "latin1");
}

test("the visitor's music reaches the audio graph as 8-bit mono at the setup's rate", async (t) => {
  const wav = wavFile(testSignal(44100), 44100, 16);
  const wavPath = path.join(scratch, "tones.wav");
  writeFileSync(wavPath, wav);
  const encoded = (name, ...codec) => {
    const file = path.join(scratch, name);
    execFileSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-y", "-i", wavPath, ...codec,
                            file]);
    return readFileSync(file);
  };
  const cases = [
    { name: "a 16-bit stereo WAV at 44.1 kHz, the setup's rate the bundled one's",
      rateHz: 8000, picks: [[setupFile(quickSetupFile()),
                             { name: "tones.wav", mimeType: "audio/wav", buffer: wav }]],
      said: /^16-bit stereo at 44100 Hz, 3\.0 s, converted to 8-bit unsigned mono at 8000 Hz$/ },
    // Picked before the setup file whose rate it is played at: converted again at that rate.
    { name: "an ogg of it, the visitor's setup file at 10000 Hz picked after it",
      rateHz: 10000, picks: [[{ name: "tones.ogg", mimeType: "audio/ogg",
                                buffer: encoded("tones.ogg", "-c:a", "libvorbis", "-q:a", "6") }],
                             [setupFile(quickSetupAt(10000))]],
      said: /^OGG stereo, 3\.0 s, converted to 8-bit unsigned mono at 10000 Hz$/ },
    // Read and resampled by the page itself.
    { name: "a 64-bit float WAV, which the browser does not decode",
      rateHz: 8000, picks: [[setupFile(quickSetupFile()),
                             { name: "tones64.wav", mimeType: "audio/wav",
                               buffer: encoded("tones64.wav", "-c:a", "pcm_f64le") }]],
      said: /^64-bit float stereo at 44100 Hz, 3\.0 s, converted to 8-bit unsigned mono at 8000 Hz$/,
    },
  ];
  for (const { name, rateHz, picks, said } of cases) {
    await t.test(name, async () => {
      const { page, music, errors, overlay } = await pagePicking(...picks);
      try {
        assert.equal(music.refused, "");
        assert.equal(music.place, "C:\\TaEdQuen\\blood.wav");
        assert.match(music.note, said);
        assert.ok(overlay.includes(music.note), overlay);
        const heard = await heardAfterStart(page);
        assert.equal(heard.rateHz, rateHz);
        const fit = likeness(heard.samples, convertedByTest(wav, rateHz));
        assert.ok(fit.level > 20, `the music is all but silent: ${JSON.stringify(fit)}`);
        assert.ok(fit.correlation > 0.97 && fit.rmsError < 4,
                  `the music does not follow the file's waveform: ${JSON.stringify(fit)}`);
        assert.deepEqual(errors, []);
      } finally {
        await page.context().close();
      }
    });
  }
});

test("music used as it is, and music that is no sound refused, the music before it kept", async (t) => {
  const bundled = readFileSync(path.join(top, "data/c/TaEdQuen/blood.wav"));
  const [left, right] = testSignal(8000);
  const demoReady = wavFile([left.map((level, i) => (level + right[i]) / 2)], 8000, 8);
  const ready = { name: "ready.wav", mimeType: "audio/wav", buffer: demoReady };
  const noise = { name: "noise.ogg", mimeType: "audio/ogg",
                  buffer: Buffer.from("these bytes are no sound at all\n".repeat(64)) };
  const cases = [
    { name: "8-bit mono at the setup's rate", files: [ready],
      overlay: /8-bit mono at 8000 Hz, as the demo plays it: used as it is/, plays: demoReady },
    { name: "not sound at all", files: [noise],
      overlay: /noise\.ogg.*refused, the bundled one stays:the browser cannot read it as sound \(.+\)/,
      plays: bundled },
    { name: "not sound at all, after music that is", files: [ready, noise],
      overlay: /noise\.ogg.*refused, ready\.wav is used instead:the browser cannot read it as sound/,
      plays: demoReady },
  ];
  for (const { name, files, overlay, plays } of cases) {
    await t.test(name, async () => {
      const picked = await pagePicking([setupFile(quickSetupFile()), ...files]);
      try {
        assert.match(picked.overlay, overlay);
        const heard = (await heardAfterStart(picked.page)).samples.slice(0, heardSamples);
        // The demo reads its music from byte 47 on, header or not; the card is silent (80h)
        // until the demo turns its speaker on, a moment after the music started.
        const music = [...plays.subarray(demoMusicStart, demoMusicStart + heardSamples)];
        const speakerOn = heard.findLastIndex((sample, i) => sample !== music[i]) + 1;
        assert.ok(speakerOn < 400 && heard.slice(0, speakerOn).every((sample) => sample === 128),
                  `the card played ${heard.slice(0, speakerOn)} before the music`);
        assert.ok(music.slice(speakerOn).some((sample) => sample !== 128));
      } finally {
        await picked.page.context().close();
      }
    });
  }
});

test("the overlay with the visitor's files fits a desktop's screen and a phone's", async (t) => {
  const ship = readFileSync(path.join(top, "data/c/TaEdQuen/ship.asc"), "latin1");
  const [left, right] = testSignal(22050, 1);
  const files = [
    { name: "ship (1).asc", mimeType: "text/plain", buffer: Buffer.from(ship, "latin1") },
    { name: "sp.asc", mimeType: "text/plain", buffer: Buffer.from(ship.slice(0, 3000), "latin1") },
    { name: "a_long_name_without_spaces_from_a_music_library_2024_remaster.wav",
      mimeType: "audio/wav", buffer: wavFile([left, right], 22050, 16) },
  ];
  const screens = [
    ["desktop", { viewport: { width: 960, height: 760 } }],
    ["phone", { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
                deviceScaleFactor: 3 }],
  ];
  for (const [screen, options] of screens) {
    await t.test(screen, async () => {
      const context = await browser.newContext(options);
      try {
        const page = await context.newPage();
        await page.goto(`http://127.0.0.1:${server.address().port}/`);
        await page.waitForFunction(() => window.taedquen.phase === "ready");
        await page.setInputFiles("#picker", files);
        await page.evaluate(() => filesSettled);
        const text = await page.textContent("#files");
        assert.match(text, /ship \(1\)\.asc.*the demo does not know this name: say what it is/);
        assert.match(text, /sp\.asc.*refused, the bundled one stays:/);
        assert.match(text,
                     /remaster\.wav → C:\\TaEdQuen\\blood\.wav.*16-bit stereo at 22050 Hz, 1\.0 s, converted/);
        // Nothing wider than the card, which itself fits the screen.
        const overflows = await page.evaluate(() => {
          const card = document.getElementById("card");
          const edge = card.getBoundingClientRect();
          const wide = [...card.querySelectorAll("#files li, #files li > *")]
            .filter((e) => e.getBoundingClientRect().right > edge.right ||
                           e.scrollWidth > e.clientWidth + 1)
            .map((e) => e.textContent.slice(0, 40));
          return { wide, card: card.scrollWidth > card.clientWidth, screen: edge.right > innerWidth };
        });
        assert.deepEqual(overflows, { wide: [], card: false, screen: false });
        if (shots) {
          mkdirSync(shots, { recursive: true });
          await page.locator("#files").scrollIntoViewIfNeeded();
          await page.screenshot({ path: path.join(shots, `files-${screen}.png`) });
        }
      } finally {
        await context.close();
      }
    });
  }
});
