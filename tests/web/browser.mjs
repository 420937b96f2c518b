// What the browser tests of the page share: the page's folder, Debian's chromium, the quick
// setup file and the canvas's census by the demo's colours.
import assert from "node:assert/strict";
import { accessSync, constants, readFileSync } from "node:fs";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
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

// Calls probe() until accept(its value) holds, and gives that value; fails, with the last
// value, after timeoutMs (generous: only a test that would fail anyway reaches it). For
// what waitForFunction cannot wait for: a test's own function, a page's async check.
export async function pollUntil(what, probe, accept = Boolean, timeoutMs = 40000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await probe();
    if (accept(last)) return last;
    if (Date.now() > deadline) assert.fail(`${what}: not so after ${timeoutMs} ms; last: ${JSON.stringify(last)}`);
    await sleep(50);
  }
}

// Polls the canvas until accept(census) holds, and gives that census.
export function waitForPicture(page, what, accept, timeoutMs = 40000) {
  return pollUntil(`${what} never showed on the canvas`, () => page.evaluate(canvasCensus), accept,
                   timeoutMs);
}

// The plane's pose (its cyan pixels) the same for stillMs in a row: settled at its height.
// The span is what is measured.
export async function waitForStillPlane(page, stillMs = 600, timeoutMs = 40000) {
  let since = Date.now();
  let pose = null;
  await pollUntil("the plane never held its pose", async () => {
    const now = (await page.evaluate(canvasCensus)).cyanHash;
    if (now !== pose) [pose, since] = [now, Date.now()];
    return Date.now() - since;
  }, (heldMs) => heldMs >= stillMs, timeoutMs);
  return pose;
}

// The page laid out at the viewport's size: the size taken, and two pictures painted since
// (the resize and fullscreen handlers run before a picture is painted).
export async function waitForLayout(page, viewport) {
  if (viewport) {
    await page.setViewportSize(viewport);
    await page.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h,
                               [viewport.width, viewport.height]);
  }
  await page.evaluate(() => new Promise((painted) =>
    requestAnimationFrame(() => requestAnimationFrame(painted))));
}

// How many waits for the user the demo has begun (each title screen's key wait is one).
export const waitsBegun = (page) => page.evaluate(() => window.taedquen.waitsBegun);

// Until the demo waits for a key in a wait begun after the first `since` ones.
export function waitForKeyWaitAfter(page, since, timeoutMs = 40000) {
  return page.waitForFunction((n) => window.taedquen.wait === "key" && window.taedquen.waitsBegun > n,
                              since, { timeout: timeoutMs });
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
// wait is answered as it is seen, and the next key waits until the demo has left that wait.
export async function keysThroughTitles(page, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const seen = await (await page.waitForFunction(() => {
      const { wait, waitsBegun } = window.taedquen;
      if (document.getElementById("screen").width === 320) return { scene: true };
      return wait === "key" && { scene: false, waitsBegun };
    }, null, { timeout: Math.max(1, deadline - Date.now()) }).catch(async () => {
      const wait = await page.evaluate(() => window.taedquen.wait);
      throw new Error(`the scene never came: waiting for ${wait}`);
    })).jsonValue();
    if (seen.scene) return;
    await page.keyboard.press("Space");
    await page.waitForFunction(
      (n) => window.taedquen.wait !== "key" || window.taedquen.waitsBegun > n, seen.waitsBegun,
      { timeout: Math.max(1, deadline - Date.now()) });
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

// Runs in the page before its own scripts: navigator.getGamepads() gives the test's pads,
// which window.testPads plugs in and presses.
export function gamepadStub() {
  const pads = [];
  Object.defineProperty(navigator, "getGamepads", { value: () => pads, configurable: true });
  window.testPads = {
    plugIn() {
      pads[0] = { index: 0, id: "test pad", mapping: "standard", connected: true,
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
                  axes: [0, 0, 0, 0], timestamp: 0 };
      // As the browser tells a page of a pad that comes.
      dispatchEvent(new Event("gamepadconnected"));
    },
    button(i, value) {
      pads[0].buttons[i] = { pressed: value > 0.1, value };
    },
    axis(i, value) {
      pads[0].axes[i] = value;
    },
  };
}
