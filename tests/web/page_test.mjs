// The web page in a real browser: Debian's chromium, headless, driven by playwright-core.
// One run of the demo, watched through the canvas's pixels, the pictures the page presents
// and the page's audio graph: the credits, the logo after two keys and its animations in
// whole pictures only, the scene with the plane and the globe, the
// plane's pose under the arrow keys, F10 ending on the text screen, and the music; then a
// prompt answered in the page, and queries that the page refuses.
// TAEDQUEN_PAGE_SHOTS=DIR saves the canvas and the whole page at each step as PNG files.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import {
  canvasCensus,
  keysThroughTitles,
  launchChromium,
  pageFolder,
  quickSetupFile,
  top,
  waitForLayout,
  waitForPicture as waitForPictureOn,
  waitForStillPlane,
} from "./browser.mjs";
import { servePage } from "./serve.mjs";

const shots = process.env.TAEDQUEN_PAGE_SHOTS;

// Runs in the page before the demo starts: each picture the page presents, by its look:
// "w" whole (the logo's three words in grey, red and blue at the top of the fade, 6-bit 48,
// 32, 32 widened, and nothing but black beside them), "b" all black, "o" any other.
function watchPresentedPictures() {
  const looks = [];
  window.presentedLooks = looks;
  const present = Module.page.present;
  Module.page.present = (rgba, width, height, ...rest) => {
    let black = 0, grey = 0, red = 0, blue = 0;
    for (let i = 0; i < rgba.length; i += 4) {
      const [r, g, b] = [rgba[i], rgba[i + 1], rgba[i + 2]];
      if (r + g + b === 0) black++;
      else if (r === 195 && g === 195 && b === 195) grey++;
      else if (r === 130 && g === 0 && b === 0) red++;
      else if (r === 0 && g === 0 && b === 130) blue++;
    }
    const pixels = width * height;
    const whole = width === 640 && grey > 100 && red > 100 && blue > 100 &&
                  black + grey + red + blue === pixels;
    looks.push(whole ? "w" : black === pixels ? "b" : "o");
    present(rgba, width, height, ...rest);
  };
}

// "oowwwb..." as "o2 w3 b1 ...", for a failure's message.
function runsOf(looks) {
  return looks.replace(/(.)\1*/g, (run) => `${run[0]}${run.length} `).trim();
}

const pictureOf = (opened) => opened.evaluate(canvasCensus);

let server;
let browser;
let page;
const consoleLines = [];

async function census() {
  return page.evaluate(canvasCensus);
}

// Polls the canvas until accept(census) holds; gives that census.
function waitForPicture(what, accept, timeoutMs) {
  return waitForPictureOn(page, what, accept, timeoutMs);
}

async function save(name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  const dataUrl = await page.evaluate(() => document.getElementById("screen").toDataURL());
  writeFileSync(path.join(shots, `${name}-canvas.png`), Buffer.from(dataUrl.split(",")[1], "base64"));
  await page.screenshot({ path: path.join(shots, `${name}-page.png`) });
}

before(async () => {
  server = await servePage(pageFolder);
  browser = await launchChromium(chromium);
  page = await browser.newPage({ viewport: { width: 960, height: 760 } });
  page.on("console", (message) => consoleLines.push(message.text()));
  page.on("pageerror", (error) => consoleLines.push(`page error: ${error.message}`));
});

after(async () => {
  await browser?.close();
  server?.close();
});

test("the demo runs in the page from the credits to F10, with its music", async (t) => {
  const openedAt = Date.now();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.taedquen.phase === "ready");
  await page.setInputFiles("#picker", {
    name: "SetupC.ini",
    mimeType: "text/plain",
    buffer: quickSetupFile(),
  });
  assert.match(await page.textContent("#files"), /SetupC\.ini → C:\\SetupC\.ini/);
  await page.evaluate(watchPresentedPictures);
  await page.click("#start");

  await t.test("the credits, in green at 640x480", async () => {
    await waitForPicture("the credits", (c) => c.width === 640 && c.green > 2000);
    t.diagnostic(`opening the page to the credits: ${Date.now() - openedAt} ms`);
    await page.waitForFunction(() => window.taedquen.wait === "key");
    assert.match(await page.textContent("#status"), /press a key/);
    await save("credits");
  });

  await t.test("two keys lead to the logo, in grey, red and blue", async () => {
    await page.keyboard.press("Space");
    await page.keyboard.press("Enter");
    const logo = await waitForPicture(
      "the logo",
      (c) => c.width === 640 && c.grey > 500 && c.red > 500 && c.blue > 500,
    );
    assert.equal(logo.green, 0);
    await save("logo");
  });

  await t.test("the scene: the plane over the globe at 320x200", async () => {
    const scene = await waitForPicture("the scene", (c) => c.width === 320 && c.cyan > 100,
                                       40000);
    assert.equal(scene.height, 200);
    assert.ok(scene.green > 500, `the globe and the fan: ${JSON.stringify(scene)}`);
    await save("scene");
  });

  // As the recording's test holds it for a recording: from the first whole picture of the
  // logo's animations to the last, the page presented no other (none black, none half drawn).
  await t.test("the title's animations were presented as whole pictures only", async () => {
    const looks = await page.evaluate(() => window.presentedLooks.join(""));
    const first = looks.indexOf("w");
    const last = looks.lastIndexOf("w");
    assert.ok(first >= 0, `no whole picture of the logo: ${runsOf(looks)}`);
    const animations = looks.slice(first, last + 1);
    t.diagnostic(`presented pictures of the animations: ${animations.length}`);
    assert.equal(animations.replaceAll("w", ""), "", runsOf(animations));
    assert.ok(animations.length >= 50, `the animations were presented ${animations.length} times`);
  });

  await t.test("the picture at 4:3, centred, filling its space, following the page's size and fullscreen", async () => {
    const placement = () =>
      page.evaluate(() => {
        const box = document.getElementById("screen").getBoundingClientRect();
        const space = document.getElementById("picture").getBoundingClientRect();
        return { width: box.width, height: box.height, left: box.left - space.left,
                 right: space.right - box.right, top: box.top - space.top,
                 bottom: space.bottom - box.bottom, spaceWidth: space.width,
                 spaceHeight: space.height };
      });
    // At 4:3 within a pixel, centred within a pixel; a whole multiple of the picture's width,
    // or as wide or as tall as the space.
    const assertPlaced = (box) => {
      const about = JSON.stringify(box);
      assert.ok(Math.abs(box.height - (box.width * 3) / 4) <= 1, about);
      assert.ok(Math.abs(box.left - box.right) <= 1 && Math.abs(box.top - box.bottom) <= 1, about);
      const fills = box.spaceWidth - box.width <= 1 || box.spaceHeight - box.height <= 1;
      assert.ok(box.width % 320 === 0 || fills, about);
    };
    for (const viewport of [{ width: 960, height: 760 }, { width: 700, height: 560 }]) {
      await waitForLayout(page, viewport);
      assertPlaced(await placement());
    }
    await waitForLayout(page, { width: 960, height: 760 });
    // The fullscreen button: the whole page on the screen, the picture still at 4:3, and the
    // way back on the screen.
    await page.click("#fullscreen");
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
    await waitForLayout(page);
    assertPlaced(await placement());
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
    await page.getByRole("button", { name: "Leave fullscreen" }).click();
    await page.waitForFunction(() => document.fullscreenElement === null);
  });

  await t.test("the screenshot button downloads the native picture as PNG", async () => {
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#shot")]);
    assert.equal(download.suggestedFilename(), "taedquen-0001.png");
    const png = readFileSync(await download.path());
    assert.equal(png.subarray(1, 4).toString(), "PNG");
    assert.equal(png.readUInt32BE(16), 320);
    assert.equal(png.readUInt32BE(20), 200);
  });

  await t.test("the arrow keys change the plane's pose", async () => {
    // Once the plane has settled at its height, it holds its pose while no key comes.
    const settled = await waitForStillPlane(page);
    await page.evaluate(() => {
      window.keysSeen = [];
      window.addEventListener("keydown", (e) => keysSeen.push([e.code, e.defaultPrevented]));
    });
    for (let i = 0; i < 6; i++) await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowUp");
    await waitForPicture("the plane in a new pose", (c) => c.cyanHash !== settled);
    // The demo's keys are kept from the browser (no scrolling, no browser shortcut).
    const seen = await page.evaluate(() => window.keysSeen);
    assert.equal(seen.length, 7);
    assert.ok(seen.every(([, prevented]) => prevented), JSON.stringify(seen));
    await save("steered");
  });

  await t.test("the music reached the audio graph without gaps", async () => {
    const audio = await page.evaluate(() => window.taedquen.audio);
    t.diagnostic(`audio: ${JSON.stringify(audio)}`);
    assert.equal(audio.contextRateHz, 8000);
    assert.ok(audio.nonSilentFrames > 8000, "less than a second of sound");
    assert.ok(audio.peak > 0.1, "only near-silence");
    assert.equal(audio.gaps, 0);
  });

  await t.test("F10 ends the demo on the text screen", async () => {
    await page.keyboard.press("F10");
    await page.waitForFunction(() => window.taedquen.phase === "ended");
    assert.equal(await page.evaluate(() => window.taedquen.exitStatus), 0);
    const text = await census();
    assert.equal(text.width, 720);
    assert.equal(text.height, 400);
    await save("text-screen");
    const stats = consoleLines.find((line) => line.startsWith("stats:"));
    t.diagnostic(stats ?? "no stats line");
    assert.ok(stats, consoleLines.join("\n"));
    // The end says so, with Start again as its main action, which has the keyboard.
    assert.equal(await page.textContent("#end-text"), "The demo has ended.");
    assert.equal(await page.evaluate(() => document.activeElement.id), "again");
  });

  await t.test("Start again runs the demo anew without a reload", async () => {
    await page.evaluate(() => { window.notReloaded = true; });
    await page.click("#again");
    await waitForPicture("the credits again", (c) => c.width === 640 && c.green > 2000);
    await page.waitForFunction(() => window.taedquen.wait === "key");
    assert.equal(await page.evaluate(() => window.notReloaded), true);
    assert.equal(await page.evaluate(() => window.taedquen.runs), 2);
    assert.ok(await page.isHidden("#again"));
    assert.match(await page.textContent("#status"), /press a key/);
  });

  assert.deepEqual(consoleLines.filter((line) => line.startsWith("page error")), []);
});

test("the emulator's controls: fast-forward, pause, the speed steps and the keyboard's focus", async (t) => {
  // The bundled setup file, with the title sequence's full waits.
  const run = await browser.newPage({ viewport: { width: 960, height: 760 } });
  try {
    await run.goto(`http://127.0.0.1:${server.address().port}/`);
    await run.waitForFunction(() => window.taedquen.phase === "ready");
    for (const name of ["Pause", "Fast-forward", "Slower (−)", "Faster (+)"]) {
      assert.ok(await run.getByRole("button", { name, exact: true }).isVisible(), name);
    }
    await run.click("#start");
    const startedMs = await run.evaluate(() => performance.now());
    await run.click("#fast");
    await run.waitForFunction(() => window.taedquen.runMode === "fastForward");
    assert.equal(await run.getAttribute("#fast", "aria-pressed"), "true");
    assert.match(await run.textContent("#status"), /fast-forward/);
    // A key for each of the two title screens that wait for one, as they come.
    await keysThroughTitles(run);
    const passed = await run.evaluate((from) => ({ pageMs: performance.now() - from,
                                                   machineMs: window.taedquen.machineMs }),
                                      startedMs);
    t.diagnostic(`the title sequence: ${(passed.machineMs / 1000).toFixed(1)} s of machine time ` +
                 `in ${(passed.pageMs / 1000).toFixed(2)} s of page time`);
    assert.ok(passed.machineMs > 40000, JSON.stringify(passed));
    // The clock jumped over the waits: many times faster than the page's own time.
    assert.ok(passed.pageMs * 4 < passed.machineMs, JSON.stringify(passed));
    assert.equal((await run.evaluate(() => window.taedquen.audio)).gaps, 0);
    await run.click("#fast");
    await run.waitForFunction(() => window.taedquen.runMode === "normal");

    // Paused, the picture and the frame count stand still; resumed, both go on.
    await run.click("#pause");
    await run.waitForFunction(() => window.taedquen.runMode === "paused");
    assert.equal(await run.getAttribute("#pause", "aria-pressed"), "true");
    assert.match(await run.textContent("#status"), /paused/);
    const still = { picture: await pictureOf(run), frame: await run.evaluate(() => window.taedquen.frame) };
    // Nothing moves while paused: the span is what is measured.
    await run.waitForTimeout(600);
    assert.deepEqual({ picture: await pictureOf(run),
                       frame: await run.evaluate(() => window.taedquen.frame) }, still);
    await run.click("#pause");
    await run.waitForFunction((frame) => window.taedquen.frame > frame + 10, still.frame);
    assert.notDeepEqual(await pictureOf(run), still.picture);

    // The speed steps, by button and by the window's keys.
    await run.click("#faster");
    await run.waitForFunction(() => window.taedquen.framesPerSecond === 140);
    assert.equal(await run.textContent("#speed"), "140 fps");
    await run.keyboard.press("Control+F12");
    await run.waitForFunction(() => window.taedquen.framesPerSecond === 280);
    await run.keyboard.press("Control+F12");
    await run.waitForFunction(() => window.taedquen.framesPerSecond === 0);
    assert.equal(await run.textContent("#speed"), "max speed");
    await run.click("#slower");
    await run.waitForFunction(() => window.taedquen.framesPerSecond === 280);
    await run.keyboard.press("Control+F11");
    await run.waitForFunction(() => window.taedquen.framesPerSecond === 140);
    await run.keyboard.press("Alt+Pause");
    await run.waitForFunction(() => window.taedquen.runMode === "paused");
    await run.keyboard.press("Alt+Pause");
    await run.waitForFunction(() => window.taedquen.runMode === "normal");

    // A click beside the picture takes the keyboard from it: the page says so, and a
    // click on the picture gives it back.
    await run.click("#status");
    await run.waitForFunction(() => !window.taedquen.focused);
    assert.ok(await run.isVisible("#focus-hint"));
    if (shots) await run.screenshot({ path: path.join(shots, "unfocused-page.png") });
    await run.click("#screen");
    await run.waitForFunction(() => window.taedquen.focused);
    assert.ok(await run.isHidden("#focus-hint"));
  } finally {
    await run.close();
  }
});

test("a prompt on the text screen is answered with keys typed into the page", async () => {
  const prompted = await browser.newPage();
  const lines = [];
  prompted.on("console", (message) => lines.push(message.text()));
  try {
    await prompted.goto(`http://127.0.0.1:${server.address().port}/`);
    await prompted.waitForFunction(() => window.taedquen.phase === "ready");
    await prompted.setInputFiles("#picker", {
      name: "SetupC.ini",
      mimeType: "text/plain",
      buffer: quickSetupFile("C:\\TaEdQuen\\none.wav"),
    });
    await prompted.click("#start");
    // The text screen: light grey letters on black, 720x400.
    await prompted.waitForFunction(() => {
      const c = document.getElementById("screen");
      if (c.width !== 720) return false;
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let lit = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] > 100 && d[i] === d[i + 1]) lit++;
      return lit > 300;
    }, null, { polling: 100, timeout: 30000 });
    if (shots) {
      await prompted.screenshot({ path: path.join(shots, "prompt-page.png") });
    }
    await prompted.waitForFunction(() => window.taedquen.wait === "yesNo");
    assert.match(await prompted.textContent("#status"), /answer y or n/);
    await prompted.keyboard.type("y");
    await prompted.keyboard.press("Enter");
    // Answered: the demo goes on, without its music, to the credits.
    await prompted.waitForFunction(() => document.getElementById("screen").width === 640,
                                   null, { timeout: 30000 });
    assert.ok(lines.some((line) => line.includes("Cannot find music file")), lines.join("\n"));
    assert.ok(lines.some((line) => line.includes("Continue y/n ?")), lines.join("\n"));
  } finally {
    await prompted.close();
  }
});

test("a query the page does not understand is refused on its overlay as the page loads, as the launcher refuses it", async () => {
  // The command line's reasons, the option spelled as in the query; refused before any
  // click: the page never offers to start.
  const cases = [
    ["?speed=1e-300",
     'speed takes max or a number of frames per second from 0.001 to 1000000: "1e-300"'],
    ["?speed=fast",
     'speed takes max or a number of frames per second from 0.001 to 1000000: "fast"'],
    ["?audio-out=run.wav", "the page does not take audio-out: the page writes no files"],
    ["?bogus=1", /^unknown option bogus/],
  ];
  const refused = await browser.newPage();
  try {
    for (const [query, reason] of cases) {
      await refused.goto(`http://127.0.0.1:${server.address().port}/${query}`);
      await refused.waitForFunction(() => window.taedquen.phase === "refused");
      const shown = await refused.textContent("#refusal");
      if (typeof reason === "string") assert.equal(shown, reason);
      else assert.match(shown, reason);
      assert.ok(await refused.isVisible("#refusal"));
      assert.ok(await refused.isDisabled("#start"));
      assert.equal(await refused.evaluate(() => window.taedquen.runs), 0);
    }
  } finally {
    await refused.close();
  }
});

// Opens the page with query and the given setup file, and starts the demo.
async function startPage(query, setupFile) {
  const opened = await browser.newPage();
  await opened.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  await opened.waitForFunction(() => window.taedquen.phase === "ready");
  await opened.setInputFiles("#picker", { name: "SetupC.ini", mimeType: "text/plain",
                                          buffer: setupFile });
  await opened.click("#start");
  return opened;
}


test("the Pause key halts the demo in the page and the next key typed there resumes it", async () => {
  const paused = await startPage("?keys=t1000:Pause", quickSetupFile());
  // The page's flight so far: the keys the program took, and the machine's time outside the
  // frame loop in its end entry.
  const flight = () => paused.evaluate(() => moduleCall.flight());
  try {
    await paused.waitForFunction(() => window.taedquen.wait === "key");
    // The machine's clock passes t1000 at the credits: the hold begins there.
    await paused.waitForFunction(
      () => Number(/^t(\d+)[\d./]*:end/m.exec(moduleCall.flight())?.[1]) > 1200);
    const typed = await paused.evaluate(() => window.taedquen.controlKeys.length);
    await paused.keyboard.press("Space");  // ends the hold, and is dropped
    await paused.waitForFunction((n) => window.taedquen.controlKeys.length > n, typed);
    const credits = await pictureOf(paused);
    assert.ok(credits.width === 640 && credits.green > 2000 && credits.grey === 0,
              `the credits went on: ${JSON.stringify(credits)}`);
    await paused.keyboard.press("Space");
    await paused.keyboard.press("Enter");
    await paused.waitForFunction(() => {
      const c = document.getElementById("screen");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let red = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] > 0 && d[i + 1] === 0 && d[i + 2] === 0) red++;
      return red > 500;
    }, null, { polling: 100, timeout: 30000 });
    // The flight holds the Pause key and the key that ended its hold where they were typed,
    // then the two keys the program took after the hold.
    assert.deepEqual((await flight()).match(/^t[\d./]+:(?!end)\S+$/gm).map((e) => e.split(":")[1]),
                     ["Pause", "Space", "Space", "Enter"]);
  } finally {
    await paused.close();
  }
});

test("the visitor's files: refused by the demo's readers before the start, and placed by choice", async () => {
  const setup = readFileSync(path.join(top, "data/c/SetupC.ini"), "latin1");
  const ship = readFileSync(path.join(top, "data/c/TaEdQuen/ship.asc"), "latin1");
  const globe = readFileSync(path.join(top, "data/c/TaEdQuen/sp.asc"), "latin1");
  const files = await browser.newPage();
  try {
    await files.goto(`http://127.0.0.1:${server.address().port}/`);
    await files.waitForFunction(() => window.taedquen.phase === "ready");
    await files.setInputFiles("#picker", [
      { name: "SetupC.ini", mimeType: "text/plain",
        buffer: Buffer.from(setup.replaceAll("\r\n", "\n"), "latin1") },
      { name: "sp.asc", mimeType: "text/plain", buffer: Buffer.from(globe.slice(0, 2000), "latin1") },
      { name: "ship (1).asc", mimeType: "text/plain", buffer: Buffer.from(ship, "latin1") },
    ]);
    await files.selectOption('select[aria-label="What ship (1).asc is"]', "ship");
    await files.waitForFunction(() => window.taedquen.userFiles?.[2]?.place);
    const [lfSetup, brokenGlobe, chosenShip] = await files.evaluate(() => window.taedquen.userFiles);
    // The launcher's hint and the reader's message, on the overlay before any start.
    assert.match(lfSetup.refused, /SetupC\.ini Error!/);
    assert.match(lfSetup.refused, /lines that end in LF alone/);
    assert.match(lfSetup.refused, /unix2dos/);
    assert.match(brokenGlobe.refused, /Error in model file C:\\TaEdQuen\\sp\.asc: /);
    assert.match(brokenGlobe.refused, /it must hold 114 vertex lines and 224 face lines/);
    assert.equal(chosenShip.place, "C:\\TaEdQuen\\ship.asc");
    assert.equal(chosenShip.refused, "");
    assert.match(await files.textContent("#files"), /refused/);
    if (shots) await files.screenshot({ path: path.join(shots, "files-page.png") });
    // The chosen ship runs: the scene comes with it.
    await files.click("#start");
    await files.click("#fast");
    await keysThroughTitles(files);
    await files.waitForFunction(() => (window.taedquen.frame ?? 0) > 10, null, { timeout: 30000 });
    assert.ok((await pictureOf(files)).cyan > 100);
  } finally {
    await files.close();
  }
});

test("a broken ship model is named on the page before the start, not after the titles", async () => {
  const ship = readFileSync(path.join(top, "data/c/TaEdQuen/ship.asc"), "latin1")
    .replace("Vertex 4:  X:", "Vertex 4:  Q:");
  const opened = await browser.newPage();
  try {
    await opened.goto(`http://127.0.0.1:${server.address().port}/`);
    await opened.waitForFunction(() => window.taedquen.phase === "ready");
    await opened.setInputFiles("#picker", { name: "ship.asc", mimeType: "text/plain",
                                            buffer: Buffer.from(ship, "latin1") });
    // Refused on the overlay, in the launcher's words, before any click; the bundled ship
    // stays in its place.
    await opened.waitForFunction(() => window.taedquen.userFiles?.[0]?.refused);
    const files = await opened.textContent("#files");
    assert.match(files, /C:\\TaEdQuen\\ship\.asc .*will end the demo after its title sequence/);
    assert.match(files, /no "X:" in the line of vertex 4/);
    assert.equal(await opened.evaluate(() => window.taedquen.runs), 0);
  } finally {
    await opened.close();
  }
});
