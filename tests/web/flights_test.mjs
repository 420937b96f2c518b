// Flights shared between the page and the native program, and the page's video, in a real
// browser (Debian's chromium, headless, driven by playwright-core): a flight steered in the
// page and downloaded, replayed by the native build, ends on the page's picture pixel for
// pixel, also one with a key typed in the start-up pause; a flight the native build recorded, replayed in the page (picked on the overlay,
// and named by ?keys=@URL, fast-forwarded), pauses on the native picture of its last frame;
// a flight the page cannot fetch (its server stalled, or the answer cut short, too) is
// refused naming it and what happened, and the demo starts without it; one it cannot read
// is refused with the reason; the page's video, begun at the credits, holds every picture
// at 70 a second of machine time at one 4:3 size, with the music, as ffprobe reads it.
// Needs the native build in build-test/ (TAEDQUEN_NATIVE names another) and ffmpeg.
// TAEDQUEN_PAGE_SHOTS=DIR keeps the pictures compared and a frame of the video there.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync,
         writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { keysThroughTitles, launchChromium, pageFolder, pollUntil, quickSetupFile,
         top } from "./browser.mjs";
import { servePage } from "./serve.mjs";

const native = process.env.TAEDQUEN_NATIVE ?? path.join(top, "build-test/app/taedquen");
const shots = process.env.TAEDQUEN_PAGE_SHOTS;
const work = mkdtempSync(path.join(tmpdir(), "taedquen-flights-"));
// Drive C: as the page's is with the quick setup file placed on it.
const driveC = path.join(work, "c");
// What the page fetches for ?keys=@flights/NAME.
const served = path.join(work, "served");

let server;
let browser;

before(async () => {
  cpSync(path.join(top, "data/c"), driveC, { recursive: true });
  writeFileSync(path.join(driveC, "SetupC.ini"), quickSetupFile());
  mkdirSync(served);
  server = await servePage(pageFolder, 0, { flights: served, broken: brokenAnswer });
  browser = await launchChromium(chromium);
});

after(async () => {
  await browser?.close();
  for (const response of stalledAnswers) response.destroy();
  server?.close();
  rmSync(work, { recursive: true, force: true });
});

// Answers that a server gives when it breaks down: /broken/stalled.keys sends its headers
// and then nothing; /broken/cut.keys the first 1000 of 4000 bytes, and the connection
// closes.
const stalledAnswers = [];
function brokenAnswer(name, response) {
  response.writeHead(200, { "Content-Type": "text/plain", "Content-Length": "4000" });
  if (name === "/stalled.keys") {
    response.flushHeaders();
    stalledAnswers.push(response);
  } else {
    response.write("t1000:Space\n".repeat(100).slice(0, 1000), () => response.destroy());
  }
}

// Runs the native build headless on the quick drive C: with args; gives its stderr.
function runNative(args) {
  const run = spawnSync(native, ["--headless", "--drive", `C=${driveC}`, ...args],
                        { encoding: "utf8", timeout: 60000 });
  assert.equal(run.status, 0, `taedquen ${args.join(" ")}: ${run.error ?? ""}${run.stderr}`);
  return run.stderr;
}

// A PNG file's pixels, as ffmpeg decodes them: { width, height, rgb }.
function pixelsOf(file) {
  const png = readFileSync(file);
  assert.equal(png.subarray(1, 4).toString(), "PNG", `${file} is no PNG`);
  const rgb = execFileSync("ffmpeg", ["-v", "error", "-i", file, "-f", "rawvideo",
                                      "-pix_fmt", "rgb24", "-"], { maxBuffer: 1 << 24 });
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20), rgb };
}

// Fails naming the first pixel where the page's picture and the native one differ, and
// the frame each side says its picture is of.
function assertSamePicture(pageFile, pageFrame, nativeFile, nativeFrame) {
  const a = pixelsOf(pageFile);
  const b = pixelsOf(nativeFile);
  const frames = `the page's picture of frame ${pageFrame}, the native one of frame ${nativeFrame}`;
  assert.deepEqual([a.width, a.height], [b.width, b.height], `sizes differ: ${frames}`);
  const colour = (p, i) => `#${p.rgb.subarray(i, i + 3).toString("hex")}`;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
      const x = (i / 3) % a.width;
      const y = Math.floor(i / 3 / a.width);
      assert.fail(`the pictures differ first at (${x}, ${y}): page ${colour(a, i)}, native ` +
                  `${colour(b, i)}; ${frames}`);
    }
  }
  assert.equal(pageFrame, nativeFrame, `same pictures, but ${frames}`);
}

function keep(file, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  copyFileSync(file, path.join(shots, name));
}

// A page opened with query, the quick setup file (unless quick is false: the bundled one)
// and any other files placed, started; the demo's console lines gathered in consoleLines.
async function startPage(query = "", files = [], { quick = true } = {}) {
  const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
  const page = await context.newPage();
  const errors = [];
  const consoleLines = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => consoleLines.push(message.text()));
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  await page.waitForFunction(() => window.taedquen.phase === "ready");
  const placed = quick ? [{ name: "SetupC.ini", mimeType: "text/plain", buffer: quickSetupFile() }]
                       : [];
  if (placed.length + files.length > 0) await page.setInputFiles("#picker", [...placed, ...files]);
  await page.click("#start");
  return { context, page, errors, consoleLines };
}

// The titles fast-forwarded, a key at each screen that waits for one; then the scene at
// the usual speed (fast-forward ends as soon as the scene shows: a fast-forwarded frame
// loop passes thousands of frames while the test looks).
async function passTitles(page) {
  await page.click("#fast");
  await keysThroughTitles(page);
  await page.click("#fast");
  await page.waitForFunction(() => window.taedquen.runMode === "normal");
  await page.waitForFunction(() => (window.taedquen.frame ?? 0) > 20);
}

// The canvas as a PNG file, and the frame whose picture it is.
async function saveCanvas(page, file) {
  const { url, frame } = await page.evaluate(() => ({
    url: document.getElementById("screen").toDataURL("image/png"),
    frame: window.taedquen.frame,
  }));
  writeFileSync(file, Buffer.from(url.split(",")[1], "base64"));
  return frame;
}

// The flight so far and the canvas's screenshot, downloaded in one go while the demo runs on,
// saved as NAME.keys and NAME.png; with the frame the canvas showed.
async function downloadFlightAndPicture(page, name) {
  const downloads = [];
  page.on("download", (download) => downloads.push(download));
  const frame = await page.evaluate(() => {
    document.getElementById("flight").click();
    document.getElementById("shot").click();
    return window.taedquen.frame;
  });
  await pollUntil("the flight and the screenshot downloaded", () => downloads.length,
                  (count) => count >= 2);
  const [flight, shot] = downloads;
  const flightFile = path.join(work, `${name}.keys`);
  const pagePicture = path.join(work, `${name}.png`);
  await flight.saveAs(flightFile);
  await shot.saveAs(pagePicture);
  return { frame, flightName: flight.suggestedFilename(), flightFile, pagePicture,
           text: readFileSync(flightFile, "utf8") };
}

test("a flight steered in the page and downloaded replays natively to the page's picture", async () => {
  const { context, page, errors } = await startPage();
  try {
    await passTitles(page);
    // Keys held (the browser repeating the last one pressed every 33 ms, which the page
    // does not type: the PC's typematic repeats it after 500 ms), two at once too, and let
    // go at uneven moments. These spans are the flight itself: at any pace of the machine
    // they make a flight, which the native replay must then match.
    const moves = [["ArrowLeft", 900, 90], ["ArrowUp", 130, 310], ["ArrowRight+ArrowUp", 1100, 40],
                   ["z", 70, 170], ["ArrowDown", 750, 0], ["ArrowLeft+ArrowDown", 120, 230],
                   ["x", 200, 60], ["ArrowUp", 40, 520]];
    for (const [chord, holdMs, restMs] of moves) {
      const keys = chord.split("+");
      for (const key of keys) await page.keyboard.down(key);
      for (let held = 33; held < holdMs; held += 33) {
        await page.waitForTimeout(33);
        await page.keyboard.down(keys.at(-1));
      }
      for (const key of keys.reverse()) await page.keyboard.up(key);
      await page.waitForTimeout(restMs);
    }
    const { frame, flightName, flightFile, pagePicture, text } =
      await downloadFlightAndPicture(page, "page");
    assert.match(flightName, /^taedquen-flight-\d{4}\.keys$/);
    const end = /^f(\d+):end\b/m.exec(text);
    assert.ok(end, `no end entry in the flight:\n${text}`);
    assert.equal(Number(end[1]), frame, `the end entry is not the canvas's frame:\n${text}`);
    // Ten presses, and the typematic's repeats of the three long holds.
    assert.ok((text.match(/^f\d+:(Left|Right|Up|Down|Z|X)$/gm) ?? []).length >= 16, text);

    const nativePicture = path.join(work, "native-of-page.png");
    runNative(["--keys", `@${flightFile}`, "--screenshot", `f${frame}=${nativePicture}`]);
    keep(pagePicture, "flight-page.png");
    keep(nativePicture, "flight-page-native.png");
    assertSamePicture(pagePicture, frame, nativePicture, frame);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// A key typed in the start-up pause (with the bundled setup file: 0.9 s of machine time
// after the sound card's message) is taken where the pause ends, and the flight names where
// it was typed: replayed natively, the run is the page's, to its picture in the scene.
test("a flight with a key typed in the start-up pause replays natively to the page's picture", async () => {
  const { context, page, errors, consoleLines } = await startPage("", [], { quick: false });
  try {
    await pollUntil("the sound card's message", () => consoleLines.join("\n"),
                    (text) => text.includes("DSP sucsessfully find!"));
    await page.keyboard.press("Space");
    await passTitles(page);
    for (const key of ["ArrowUp", "ArrowLeft", "z", "ArrowDown"]) await page.keyboard.press(key);
    await page.waitForFunction(() => window.taedquen.frame > 60);
    const { frame, flightFile, pagePicture, text } = await downloadFlightAndPicture(page, "paused");
    // The pause's key first, typed before the pause's end (at 0.9 s of its machine time).
    const first = /^t(\d+)[\d./]*:Space$/m.exec(text);
    assert.ok(first && Number(first[1]) < 1000, text);
    const nativePicture = path.join(work, "paused-native.png");
    runNative(["--drive", `C=${path.join(top, "data/c")}`, "--keys", `@${flightFile}`,
               "--screenshot", `f${frame}=${nativePicture}`]);
    keep(pagePicture, "flight-paused-page.png");
    keep(nativePicture, "flight-paused-native.png");
    assertSamePicture(pagePicture, frame, nativePicture, frame);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("a flight recorded natively replays in the page, picked or named by ?keys=@URL, and pauses on its last picture", async (t) => {
  const last = 300;
  const flightFile = path.join(served, "native.keys");
  const nativePicture = path.join(work, "native.png");
  runNative(["--keys", `t1000:Space,t1000:Enter,f40:Left,f41:Left,f42:Left,f77:Up,f78:Up,` +
             `f130:Right,f131:Right,f160:Z,f200:Down,f201:Down,f202:Down,f250:X,f${last}:end`,
             "--record-keys", flightFile, "--screenshot", `f${last}=${nativePicture}`]);
  const flight = readFileSync(flightFile);
  assert.match(flight.toString(), new RegExp(`^f${last}:end`, "m"));
  keep(nativePicture, "flight-native.png");

  for (const [how, query, files, fast] of [
    ["picked", "", [{ name: "native.keys", mimeType: "text/plain", buffer: flight }], false],
    ["named by ?keys=@URL, fast-forwarded", "?keys=@flights/native.keys", [], true],
  ]) {
    await t.test(how, async () => {
      const { context, page, errors } = await startPage(query, files);
      try {
        if (fast) await page.click("#fast");
        await page.waitForFunction(() => window.taedquen.runMode === "paused", null,
                                   { timeout: 120000 });
        if (files.length > 0) {
          assert.match(await page.textContent("#flights"),
                       /^native\.keys → the flight replayed \(\d+ entries\)$/);
        }
        const note = await page.evaluate(() => window.taedquen.notes.join("\n"));
        assert.match(note, /the flight's keys end here/);
        // Paused, the picture holds.
        const pagePicture = path.join(work, "page-of-native.png");
        const frame = await saveCanvas(page, pagePicture);
        // No frame while paused: the span is what is measured.
        await page.waitForTimeout(300);
        assert.equal(await page.evaluate(() => window.taedquen.frame), frame);
        keep(pagePicture, `flight-native-page-${query ? "query" : "picked"}.png`);
        assertSamePicture(pagePicture, frame, nativePicture, last);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  }
});

// The pixels of a decoded frame by the demo's colours: the credits' green text, the
// plane's cyan.
function colourCensus(file) {
  const { width, height, rgb } = pixelsOf(file);
  const counts = { width, height, green: 0, cyan: 0 };
  for (let i = 0; i < rgb.length; i += 3) {
    const [r, g, b] = [rgb[i], rgb[i + 1], rgb[i + 2]];
    if (r < 60 && g > 150 && b > 150) counts.cyan++;
    else if (r < 60 && g > 100 && b < 60) counts.green++;
  }
  return counts;
}

test("the page's video from the credits into the scene holds every picture at 70 a second, at one 4:3 size, with the music", async () => {
  const { context, page, errors } = await startPage();
  try {
    // At the usual speed: the music plays once through (about 80 s), and a fast-forward
    // over the titles' key waits would leave it behind.
    await page.waitForFunction(() => window.taedquen.wait === "key");
    await page.click("#video");
    await page.waitForFunction(() => window.taedquen.video.recording);
    const startMs = await page.evaluate(() => window.taedquen.machineMs);
    // Two seconds of the credits standing still, then the titles and the scene.
    await page.waitForFunction(() => window.taedquen.video.frames >= 140);
    await keysThroughTitles(page);
    await page.waitForFunction(() => (window.taedquen.frame ?? 0) > 140);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#video")]);
    const endMs = await page.evaluate(() => window.taedquen.machineMs);
    assert.match(download.suggestedFilename(), /^taedquen-\d{4}\.webm$/);
    const file = path.join(work, "video.webm");
    await download.saveAs(file);
    keep(file, "video.webm");

    const probe = JSON.parse(execFileSync("ffprobe", [
      "-v", "error", "-count_frames", "-show_streams", "-show_format", "-of", "json", file],
    { encoding: "utf8" }));
    const kinds = probe.streams.map((s) => `${s.codec_type} ${s.codec_name}`).sort();
    assert.equal(probe.streams.length, 2, JSON.stringify(kinds));
    assert.match(kinds[0], /^audio opus$/);
    assert.match(kinds[1], /^video vp[89]$/);
    const videoStream = probe.streams.find((s) => s.codec_type === "video");
    // 70 pictures a second of machine time, every one of them: the still credits too.
    const frames = Number(videoStream.nb_read_frames);
    const machineSeconds = (endMs - startMs) / 1000;
    const rate = frames / machineSeconds;
    assert.ok(Math.abs(rate - 70) < 0.7,
              `${frames} frames in ${machineSeconds} s of machine time: ${rate} a second`);
    const seconds = Number(probe.format.duration);
    assert.ok(Math.abs(seconds - frames / 70) < 0.1, `ffprobe gives ${seconds} s for ${frames} frames`);
    // Each picture follows the last by one seventieth of a second, all at one 4:3 size.
    const shown = execFileSync("ffprobe", [
      "-v", "error", "-select_streams", "v", "-show_entries", "frame=pts_time,width,height",
      "-of", "csv=p=0", file], { encoding: "utf8", maxBuffer: 1 << 24 }).trim().split("\n")
      .map((line) => line.split(",").map(Number));
    assert.equal(shown.length, frames);
    const sizes = new Set(shown.map(([, width, height]) => `${width}x${height}`));
    assert.deepEqual([...sizes], ["640x480"]);
    const steps = shown.slice(1).map(([t], i) => Math.round((t - shown[i][0]) * 1000));
    assert.ok(steps.every((ms) => ms >= 14 && ms <= 15), `steps between pictures (ms): ${
      [...new Set(steps)].sort((x, y) => x - y).join(" ")}`);
    // The sound lasts as long as the pictures, and is the music, not silence.
    const [soundStart, soundEnd] = ["first", "last"].map((which) => {
      const packets = execFileSync("ffprobe", [
        "-v", "error", "-select_streams", "a", "-show_entries", "packet=pts_time,duration_time",
        "-of", "csv=p=0", file], { encoding: "utf8" }).trim().split("\n");
      const [pts, duration] = packets[which === "first" ? 0 : packets.length - 1].split(",");
      return which === "first" ? Number(pts) : Number(pts) + Number(duration);
    });
    assert.ok(soundStart < 0.03 && Math.abs(soundEnd - frames / 70) < 0.1,
              `sound from ${soundStart} s to ${soundEnd} s, pictures to ${frames / 70} s`);
    const volume = spawnSync("ffmpeg", ["-v", "info", "-i", file, "-vn", "-af", "volumedetect",
                                        "-f", "null", "-"], { encoding: "utf8" }).stderr;
    const mean = Number(/mean_volume: (-?[\d.]+) dB/.exec(volume)?.[1] ?? -Infinity);
    assert.ok(mean > -40, `the sound's mean volume: ${mean} dB\n${volume}`);

    // The first picture is the credits' (green text), the last the scene's (the plane's cyan
    // over the globe's green), both as the page shows them.
    const first = path.join(work, "video-first.png");
    const last = path.join(work, "video-last.png");
    execFileSync("ffmpeg", ["-v", "error", "-y", "-i", file, "-frames:v", "1", first]);
    execFileSync("ffmpeg", ["-v", "error", "-y", "-sseof", "-0.3", "-i", file, "-update", "1",
                            last]);
    keep(first, "video-first.png");
    keep(last, "video-last.png");
    const credits = colourCensus(first);
    assert.ok(credits.green > 2000 && credits.cyan === 0, `the first picture: ${JSON.stringify(credits)}`);
    const scene = colourCensus(last);
    assert.ok(scene.cyan > 200 && scene.green > 600, `the last picture: ${JSON.stringify(scene)}`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("a flight the page cannot have or read is refused on the overlay with the reason", async (t) => {
  const bad = { name: "bad.keys", mimeType: "text/plain", buffer: Buffer.from("t1000:Space\nf9:Nope\n") };
  const context = await browser.newContext();
  const page = await context.newPage();
  try {
    await t.test("one it cannot fetch: named, with what happened, and the demo starts without it", async () => {
      for (const [query, reason] of [
        ["?keys=@flights/none.keys", /^keys @flights\/none\.keys: 404 Not Found/],
        ["?keys=@http://example.invalid/a.keys",
         /^keys @http:\/\/example\.invalid\/a\.keys: a flight comes from this page's own site/],
        ["?keys=@broken/cut.keys",
         /^keys @broken\/cut\.keys: the answer broke off after \d+ of 4000 bytes \(.+\)/],
        ["?keys=@broken/stalled.keys",
         /^keys @broken\/stalled\.keys: the answer stalled: nothing came for \d+ s/],
      ]) {
        await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
        await page.waitForFunction(() => window.taedquen.phase !== "loading", null,
                                   { timeout: 60000 });
        assert.equal(await page.evaluate(() => window.taedquen.phase), "ready", query);
        assert.ok(await page.isVisible("#refusal"), query);
        assert.match(await page.textContent("#refusal"),
                     new RegExp(`${reason.source}; the demo runs without it$`));
      }
      // The last one's demo, started.
      await page.click("#start");
      await page.waitForFunction(() => window.taedquen.presents > 0 &&
                                        window.taedquen.phase === "running");
    });

    await t.test("one picked that the launcher would refuse: said as it comes, not replayed", async () => {
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await page.waitForFunction(() => window.taedquen.phase === "ready");
      await page.setInputFiles("#picker", bad);
      await page.waitForFunction(() => window.taedquen.flightRefused);
      assert.equal(await page.textContent("#flights"),
                   'bad.keys: refused, no flight is replayed: keys: unknown key "Nope" in the key script');
      assert.equal(await page.evaluate(() => window.taedquen.flight), null);
      assert.ok(await page.isEnabled("#start"));
    });
  } finally {
    await context.close();
  }
});
