// The page's own controls in a real browser (Debian's chromium, headless, driven by
// playwright-core): on a phone-sized touch page, taps pass the title screens, held buttons
// steer (two at once too), every on-screen key types what the module's table says, F10
// ends the demo, and y then Enter answer the prompt of a missing setup file; then a
// gamepad given to navigator.getGamepads() by the test, plugged in mid-run: a button passes
// the titles, the d-pad and the stick (past its dead zone) steer, Start pauses, and every
// input of the gamepad table types the keys the table names.
// TAEDQUEN_PAGE_SHOTS=DIR saves the phone page upright and lying as PNG files.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import {
  canvasCensus,
  gamepadStub,
  launchChromium,
  pageFolder,
  quickSetupFile,
  waitForKeyWaitAfter,
  waitForLayout,
  waitForPicture,
  waitForStillPlane,
  waitsBegun,
} from "./browser.mjs";
import { servePage } from "./serve.mjs";

const shots = process.env.TAEDQUEN_PAGE_SHOTS;

let server;
let browser;

before(async () => {
  server = await servePage(pageFolder);
  browser = await launchChromium(chromium);
});

after(async () => {
  await browser?.close();
  server?.close();
});

const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
                deviceScaleFactor: 3 };

// A page opened on the demo, its setup file the quick one (or none, when removed), started.
async function openDemo(contextOptions, { removeSetup = false, initScript } = {}) {
  const context = await browser.newContext(contextOptions);
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.taedquen.phase === "ready");
  if (removeSetup) {
    // The bundled drive C: without its setup file (the module's file system is the page's).
    await page.evaluate(() => FS.unlink("/data/c/SetupC.ini"));
  } else {
    await page.setInputFiles("#picker", { name: "SetupC.ini", mimeType: "text/plain",
                                          buffer: quickSetupFile() });
  }
  if (contextOptions.hasTouch) {
    await page.tap("#start");
  } else {
    await page.click("#start");
  }
  return { context, page, errors };
}

const isLogo = (c) => c.width === 640 && c.grey > 500 && c.red > 500 && c.blue > 500;
const isScene = (c) => c.width === 320 && c.cyan > 100;

// The module's table of controls, as the page read it at the start.
const table = (page) => page.evaluate(() => window.taedquen.controlTable);
const typedSince = (page, from) => page.evaluate((n) => window.taedquen.controlKeys.slice(n), from);
const typedCount = (page) => page.evaluate(() => window.taedquen.controlKeys.length);
// Until the machine has typed count keys since the first from; gives them.
async function typedAfter(page, from, count) {
  await page.waitForFunction(([n, c]) => window.taedquen.controlKeys.length >= n + c,
                             [from, count]);
  return typedSince(page, from);
}
// Until the machine holds just the named controls (a press or a release has reached it).
const waitForDown = (page, names) =>
  page.waitForFunction((want) => [...window.taedquen.controlsDown].sort().join() === want,
                       [...names].sort().join());
const control = (page, name) => page.getByRole("button", { name, exact: true });

// The visible on-screen controls' names.
const shownControls = (page) =>
  page.evaluate(() => [...document.querySelectorAll("#controls button")]
    .filter((b) => b.offsetParent !== null).map((b) => b.getAttribute("aria-label")).sort());

// No visible control over the plane's usual place: rows 30 to 70 of the 200, the middle
// third of the columns.
async function assertPlaneClear(page) {
  const overlaps = await page.evaluate(() => {
    const picture = document.getElementById("screen").getBoundingClientRect();
    const plane = { left: picture.left + picture.width / 3, right: picture.right - picture.width / 3,
                    top: picture.top + (picture.height * 30) / 200,
                    bottom: picture.top + (picture.height * 70) / 200 };
    return [...document.querySelectorAll("#controls button")]
      .filter((b) => b.offsetParent !== null)
      .filter((b) => {
        const r = b.getBoundingClientRect();
        return r.left < plane.right && r.right > plane.left && r.top < plane.bottom &&
               r.bottom > plane.top;
      }).map((b) => b.getAttribute("aria-label"));
  });
  assert.deepEqual(overlaps, []);
}

async function shot(page, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

// Fingers on the named buttons until lifted: the touch points as the screen reports them.
async function touchHold(page, cdp, names) {
  const touchPoints = [];
  for (const [i, name] of names.entries()) {
    const box = await control(page, name).boundingBox();
    touchPoints.push({ x: box.x + box.width / 2, y: box.y + box.height / 2, id: i + 1 });
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints });
  const from = Date.now();
  // Lifts the fingers; gives how long they were down, in ms.
  return async () => {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    return Date.now() - from;
  };
}

// The most keys a key held for ms can type: one at once, then one after the typematic delay
// of 500 ms and one every 1/10.9 s (a key more for the edges of the measurement).
const mostRepeats = (ms) => 3 + Math.max(0, Math.floor((ms - 500) / (1000 / 10.9)));

// The plane's pose, sampled every ten frames of the machine (150 ms at its 70 a second)
// for as many samples as ms holds: how many times it changed. Counted in the machine's
// frames, so that a host too busy to show every frame changes what is seen, not the count.
async function poseChanges(page, ms) {
  let changes = 0;
  let last = (await page.evaluate(canvasCensus)).cyanHash;
  for (let waited = 0; waited < ms; waited += 150) {
    const frame = await page.evaluate(() => window.taedquen.frame ?? 0);
    await page.waitForFunction((from) => (window.taedquen.frame ?? 0) >= from + 10, frame);
    const now = (await page.evaluate(canvasCensus)).cyanHash;
    if (now !== last) changes++;
    last = now;
  }
  return changes;
}

const counted = (typed) => {
  const counts = {};
  for (const [name] of typed) counts[name] = (counts[name] ?? 0) + 1;
  return counts;
};

test("on a phone: taps pass the titles, held buttons steer, every key types its table's keys, F10 ends", async (t) => {
  const { context, page, errors } = await openDemo(phone);
  try {
    const cdp = await context.newCDPSession(page);
    await waitForPicture(page, "the credits", (c) => c.width === 640 && c.green > 2000);
    await page.waitForFunction(() => window.taedquen.wait === "key");
    assert.deepEqual(await shownControls(page),
                     ["Down", "F10", "KP+", "KP-", "Left", "Right", "Up", "X", "Z", "any key"]);
    await shot(page, "phone-credits-portrait");

    await t.test("the any key button and a tap on the picture pass the two title screens", async () => {
      const waits = await waitsBegun(page);
      await control(page, "any key").tap();
      await waitForKeyWaitAfter(page, waits);
      await page.tap("#screen");
      await waitForPicture(page, "the logo", isLogo);
      assert.deepEqual(await typedSince(page, 0), [["any key", 0x3920], ["any key", 0x3920]]);
    });

    await waitForPicture(page, "the scene", isScene, 60000);
    // The plane settles at its height, then holds its pose while no key comes.
    await waitForStillPlane(page);

    await t.test("portrait and landscape: the controls follow, clear of the plane", async () => {
      await assertPlaneClear(page);
      await shot(page, "phone-scene-portrait");
      await waitForLayout(page, { width: 844, height: 390 });
      await assertPlaneClear(page);
      await shot(page, "phone-scene-landscape");
      await waitForLayout(page, phone.viewport);
    });

    await t.test("Up held pitches the plane while held, and no more once let go", async () => {
      const from = await typedCount(page);
      const lift = await touchHold(page, cdp, ["Up"]);
      await waitForDown(page, ["Up"]);
      const whileHeld = await poseChanges(page, 1500);
      const heldMs = await lift();
      await waitForDown(page, []);
      const typed = await typedSince(page, from);
      assert.ok(whileHeld >= 3, `the pose changed ${whileHeld} times while held`);
      // At once, after the typematic delay, then about 11 a second.
      assert.ok(typed.length >= 5 && typed.length <= mostRepeats(heldMs),
                `${typed.length} keys in ${heldMs} ms`);
      assert.ok(typed.every(([name, word]) => name === "Up" && word === 0x4800));
      // Once the keys typed are taken, the plane holds still, and nothing more is typed.
      await waitForStillPlane(page);
      assert.equal(await typedCount(page), from + typed.length, "keys typed after the release");
    });

    await t.test("Left and Up held at once both repeat", async () => {
      const from = await typedCount(page);
      const lift = await touchHold(page, cdp, ["Left", "Up"]);
      await waitForDown(page, ["Left", "Up"]);
      const whileHeld = await poseChanges(page, 1500);
      const heldMs = await lift();
      await waitForDown(page, []);
      const counts = counted(await typedSince(page, from));
      assert.ok(whileHeld >= 3, `the pose changed ${whileHeld} times`);
      for (const name of ["Left", "Up"]) {
        assert.ok(counts[name] >= 5 && counts[name] <= mostRepeats(heldMs),
                  `${JSON.stringify(counts)} in ${heldMs} ms`);
      }
      assert.deepEqual(Object.keys(counts).sort(), ["Left", "Up"]);
    });

    await t.test("every key on the screen types the keys of the module's table", async () => {
      const { controls } = await table(page);
      for (const info of controls) {
        if (info.shown !== "always" || info.name === "F10") continue;
        const from = await typedCount(page);
        await control(page, info.name).tap();
        const typed = await typedAfter(page, from, info.keys.length);
        assert.deepEqual(typed, info.keys.map((word) => [info.name, word]), info.name);
      }
    });

    await t.test("F10 ends the demo", async () => {
      await control(page, "F10").tap();
      await page.waitForFunction(() => window.taedquen.phase === "ended");
      assert.equal(await page.evaluate(() => window.taedquen.exitStatus), 0);
      await page.waitForSelector("#controls", { state: "hidden" });
    });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("on a phone without the setup file, y then Enter answer the prompt", async () => {
  const { context, page, errors } = await openDemo(phone, { removeSetup: true });
  try {
    await page.waitForFunction(() => window.taedquen.wait === "yesNo", null, { timeout: 30000 });
    assert.deepEqual(await shownControls(page),
                     ["Down", "Enter", "F10", "KP+", "KP-", "Left", "Right", "Up", "X", "Z", "n",
                      "y"]);
    await control(page, "y").tap();
    await control(page, "Enter").tap();
    // Answered: the demo goes on with the built-in setup to the credits.
    await waitForPicture(page, "the credits", (c) => c.width === 640 && c.green > 2000);
    assert.deepEqual(await typedSince(page, 0), [["y", 0x1579], ["Enter", 0x1C0D]]);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("a gamepad plugged in mid-run passes the titles, steers and types its table's keys", async (t) => {
  const { context, page, errors } = await openDemo({ viewport: { width: 960, height: 760 } },
                                                   { initScript: gamepadStub });
  const button = (i, value) => page.evaluate(([i, v]) => window.testPads.button(i, v), [i, value]);
  const axis = (i, value) => page.evaluate(([i, v]) => window.testPads.axis(i, v), [i, value]);
  // A button pressed until the machine holds its control, then let go until it does not.
  const padTap = async (i, name) => {
    await button(i, 1);
    await waitForDown(page, [name]);
    await button(i, 0);
    await waitForDown(page, []);
  };
  try {
    await waitForPicture(page, "the credits", (c) => c.width === 640 && c.green > 2000);
    await page.evaluate(() => window.testPads.plugIn());
    assert.ok(await page.isHidden("#controls"), "on-screen controls on a desktop page");

    await t.test("A passes both title screens", async () => {
      await page.waitForFunction(() => window.taedquen.wait === "key");
      const waits = await waitsBegun(page);
      await padTap(0, "pad yes");
      await waitForKeyWaitAfter(page, waits);
      await padTap(0, "pad yes");
      await waitForPicture(page, "the logo", isLogo);
      assert.deepEqual(await typedSince(page, 0), [["pad yes", 0x1C0D], ["pad yes", 0x1C0D]]);
    });

    await waitForPicture(page, "the scene", isScene, 60000);
    await waitForStillPlane(page);

    await t.test("the d-pad steers", async () => {
      const from = await typedCount(page);
      await button(12, 1);
      await waitForDown(page, ["Up"]);
      const whileHeld = await poseChanges(page, 1200);
      await button(12, 0);
      await waitForDown(page, []);
      const typed = await typedSince(page, from);
      assert.ok(whileHeld >= 3, `the pose changed ${whileHeld} times`);
      assert.ok(typed.length >= 6 && typed.every(([name, word]) => name === "Up" && word === 0x4800),
                JSON.stringify(typed));
    });

    await t.test("the stick steers past its dead zone, not inside it", async () => {
      // The d-pad's last keys may still be turning the plane: from a plane at rest.
      await waitForStillPlane(page);
      let from = await typedCount(page);
      await axis(0, -0.4);
      assert.equal(await poseChanges(page, 900), 0, "the stick moved the plane in its dead zone");
      assert.deepEqual(await typedSince(page, from), []);
      assert.deepEqual(await page.evaluate(() => window.taedquen.controlsDown), []);
      from = await typedCount(page);
      await axis(0, -0.9);
      await waitForDown(page, ["Left"]);
      const whileHeld = await poseChanges(page, 900);
      await axis(0, 0);
      await waitForDown(page, []);
      const typed = await typedSince(page, from);
      assert.ok(whileHeld >= 2, `the pose changed ${whileHeld} times`);
      assert.ok(typed.length >= 2 && typed.every(([name, word]) => name === "Left" && word === 0x4B00),
                JSON.stringify(typed));
    });

    await t.test("Start pauses the machine, and again goes on", async () => {
      const presents = () => page.evaluate(() => window.taedquen.presents);
      await padTap(9, "pause");
      await page.waitForFunction(() => window.taedquen.runMode === "paused");
      const before = await presents();
      // No frame while paused: the span is what is measured.
      await page.waitForTimeout(500);
      assert.equal(await presents(), before, "frames came while paused");
      await padTap(9, "pause");
      await page.waitForFunction(() => window.taedquen.runMode === "normal");
      await page.waitForFunction((n) => window.taedquen.presents > n, before);
    });

    await t.test("every input of the gamepad table types the keys of its control", async () => {
      const { controls, pad } = await table(page);
      for (const binding of pad) {
        // The host actions' buttons type nothing.
        const info = controls.find((c) => c.name === binding.control) ??
                     { name: binding.action, keys: [] };
        if (info.name === "F10" || info.name === "pause") continue;
        const from = await typedCount(page);
        if (binding.axis) {
          await axis(binding.index, binding.side);
          await waitForDown(page, [info.name]);
          await axis(binding.index, 0);
          await waitForDown(page, []);
        } else {
          await padTap(binding.index, info.name);
          if (info.name === "fastForward") {
            // The emulator's fast-forward on, then off again.
            await page.waitForFunction(() => window.taedquen.runMode === "fastForward");
            await padTap(binding.index, info.name);
            await page.waitForFunction(() => window.taedquen.runMode === "normal");
          }
        }
        const typed = await typedSince(page, from);
        assert.deepEqual(typed, info.keys.map((word) => [info.name, word]), binding.input);
      }
    });

    await t.test("on a desktop page the Controls button shows the keys; the mouse and the keyboard press them", async () => {
      await page.click("#controls-toggle");
      assert.equal(await page.getAttribute("#controls-toggle", "aria-pressed"), "true");
      await control(page, "X").waitFor();
      let from = await typedCount(page);
      await control(page, "X").click();
      await control(page, "Z").focus();
      await page.keyboard.press("Space");
      assert.deepEqual(await typedAfter(page, from, 2), [["X", 0x2D78], ["Z", 0x2C7A]]);
      // Hidden again, and nothing typed on the way.
      from = await typedCount(page);
      await page.click("#controls-toggle");
      await page.waitForSelector("#controls", { state: "hidden" });
      assert.deepEqual(await typedSince(page, from), []);
    });

    await t.test("an on-screen key and the keyboard pressed within one service interval are typed in their order", async () => {
      await page.click("#controls-toggle");
      await control(page, "X").waitFor();
      for (const [first, second, typed] of [
        ["X", "KeyZ", [["X", 0x2D78], ["keyboard", 0x2C7A]]],
        ["KeyX", "Z", [["keyboard", 0x2D78], ["Z", 0x2C7A]]],
      ]) {
        const from = await typedCount(page);
        // Both in one task of the page: the module runs again only after it.
        await page.evaluate((presses) => {
          for (const name of presses) {
            const isKey = name.startsWith("Key");
            const target = isKey ? document.getElementById("screen")
                                 : document.querySelector(`#controls button[aria-label="${name}"]`);
            const key = isKey ? { code: name, key: name.at(-1).toLowerCase() } : { key: " " };
            for (const type of ["keydown", "keyup"]) {
              target.dispatchEvent(new KeyboardEvent(type, { ...key, bubbles: true, cancelable: true }));
            }
          }
        }, [first, second]);
        assert.deepEqual(await typedAfter(page, from, 2), typed, `${first} then ${second}`);
      }
      await page.click("#controls-toggle");
      await page.waitForSelector("#controls", { state: "hidden" });
    });

    await t.test("Back is F10: the demo ends", async () => {
      await button(8, 1);
      await page.waitForFunction(() => window.taedquen.phase === "ended");
      assert.equal(await page.evaluate(() => window.taedquen.exitStatus), 0);
    });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
