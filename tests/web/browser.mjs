// What the browser tests of the page share: the page's folder, Debian's chromium, the quick
// setup file and the canvas's census by the demo's colours.
import assert from "node:assert/strict";
import { accessSync, constants, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const pageFolder = process.env.TAEDQUEN_PAGE_DIR ?? path.join(top, "build-web");

export function chromiumOnPath() {
  for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(folder, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error("no chromium on PATH (scripts/setup installs Debian's)");
}

// Debian's chromium, headless; as root without its sandbox, which root cannot have.
export const chromiumArgs =
  typeof process.getuid === "function" && process.getuid() === 0 ? ["--no-sandbox"] : [];

export function launchChromium(chromium) {
  return chromium.launch({ executablePath: chromiumOnPath(), args: chromiumArgs });
}

// Polls the canvas until accept(census) holds, and gives that census.
export async function waitForPicture(page, what, accept, timeoutMs = 40000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await page.evaluate(canvasCensus);
    if (accept(last)) return last;
    await page.waitForTimeout(100);
  }
  assert.fail(`${what} never showed; last canvas: ${JSON.stringify(last)}`);
}

// The bundled setup file with the largest delay divisor: every pause of the title
// sequence returns at once, its animations still follow the retrace, the music plays.
// musicPath, when given, replaces the music's path (line 19).
export function quickSetupFile(musicPath) {
  const lines = readFileSync(path.join(top, "data/c/SetupC.ini"), "latin1").split("\r\n");
  lines[24] = "65535";
  if (musicPath) lines[18] = musicPath;
  return Buffer.from(lines.join("\r\n"), "latin1");
}

// A key at each title screen that waits for one, until the scene's 320-wide picture. Each
// wait is answered as it is seen: under fast-forward the next screen's wait can begin before
// a poll sees the last one end.
export async function keysThroughTitles(page, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const { wait, width } = await page.evaluate(() => ({
      wait: window.taedquen.wait, width: document.getElementById("screen").width }));
    if (width === 320) return;
    if (Date.now() > deadline) throw new Error(`the scene never came: waiting for ${wait}`);
    if (wait === "key") {
      await page.keyboard.press("Space");
      await page.waitForTimeout(100);
    } else {
      await page.waitForTimeout(20);
    }
  }
}

// Runs in the page: the canvas's pixels by the colours the demo draws with, a hash of
// where the plane's cyan pixels are (its pose) and a hash of the whole picture.
export function canvasCensus() {
  const canvas = document.getElementById("screen");
  const { width, height } = canvas;
  const data = canvas.getContext("2d").getImageData(0, 0, width, height).data;
  const counts = { width, height, lit: 0, green: 0, red: 0, blue: 0, grey: 0, cyan: 0 };
  let cyanHash = 0;
  let hash = 0;
  for (let i = 0; i < data.length; i += 4) {
    const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
    hash = (Math.imul(hash, 31) + ((r << 16) | (g << 8) | b)) | 0;
    if (r + g + b === 0) continue;
    counts.lit++;
    if (r === 0 && b === 0) counts.green++;
    else if (g === 0 && b === 0) counts.red++;
    else if (r === 0 && g === 0) counts.blue++;
    else if (r === g && g === b) counts.grey++;
    else if (r === 0 && g === 255 && b === 255) {
      counts.cyan++;
      cyanHash = (Math.imul(cyanHash, 31) + i) | 0;
    }
  }
  counts.cyanHash = cyanHash;
  counts.hash = hash;
  return counts;
}
