// The page as its visitors meet it, in a real browser (Debian's chromium, headless, driven by
// playwright-core): on a phone, upright and lying, the title screens and the text screen as
// wide as the page's room for them, and the demo's texts given to screen readers as they
// show; on the start overlay, Tab moves through its controls and only the start button
// starts; each note once after many starts again; a gamepad alone starts, answers, ends and
// starts again; and axe-core finds nothing serious on the overlay, the running page and the
// end, on a desktop and on a phone.
// TAEDQUEN_PAGE_SHOTS=DIR saves the phone's pages as PNG files.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import {
  gamepadStub,
  keysThroughTitles,
  launchChromium,
  pageFolder,
  quickSetupFile,
  waitForKeyWaitAfter,
  waitForLayout,
  waitsBegun,
} from "./browser.mjs";
import { servePage } from "./serve.mjs";

const shots = process.env.TAEDQUEN_PAGE_SHOTS;
const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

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

const desktop = { viewport: { width: 1280, height: 800 } };
const phone = (width, height) => ({ viewport: { width, height }, hasTouch: true, isMobile: true,
                                    deviceScaleFactor: 3 });

// A page of its own, opened on the overlay (query appended), ready to start.
async function openPage(contextOptions, { query = "", initScript } = {}) {
  const context = await browser.newContext(contextOptions);
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  await page.waitForFunction(() => window.taedquen.phase === "ready");
  return { context, page, errors };
}

const placeSetup = (page, setup) =>
  page.setInputFiles("#picker", { name: "SetupC.ini", mimeType: "text/plain", buffer: setup });
// Placed, and its verdict shown.
async function placeSetupAndWait(page, setup) {
  await placeSetup(page, setup);
  await page.waitForFunction(() => window.taedquen.userFiles?.[0]?.place);
}

async function shot(page, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

// The picture's box and its space's, in CSS pixels.
const pictureBoxes = (page) => page.evaluate(() => {
  const box = document.getElementById("screen").getBoundingClientRect();
  const space = document.getElementById("picture").getBoundingClientRect();
  return { width: box.width, height: box.height, spaceWidth: space.width,
           imageWidth: document.getElementById("screen").width };
});

const said = (page) => page.evaluate(() => window.taedquen.said);
const saidOnPage = (page) => page.evaluate(() => document.getElementById("said").textContent);

test("on a phone, upright and lying, the text screen and the titles fill the page's room for them, and their texts reach screen readers as they show", async (t) => {
  for (const [name, [width, height]] of [["upright", [390, 844]], ["lying", [844, 390]]]) {
    await t.test(name, async () => {
      const { context, page, errors } = await openPage(phone(width, height));
      try {
        // Music that is not there: the demo asks on its text screen before the titles.
        await placeSetupAndWait(page, quickSetupFile("C:\\TaEdQuen\\none.wav"));
        await page.tap("#start");
        await page.waitForFunction(() => window.taedquen.wait === "yesNo", null,
                                   { timeout: 30000 });
        await waitForLayout(page);
        const text = await pictureBoxes(page);
        assert.equal(text.imageWidth, 720);
        assert.ok(text.width >= 0.8 * text.spaceWidth, JSON.stringify(text));
        assert.ok(Math.abs(text.height - (text.width * 3) / 4) <= 1, JSON.stringify(text));
        await page.waitForFunction(() => window.taedquen.said.includes("Continue y/n ?"));
        assert.ok((await said(page)).includes("Cannot find music file"), JSON.stringify(await said(page)));
        await shot(page, `phone-${name}-prompt`);

        await page.getByRole("button", { name: "y", exact: true }).tap();
        await page.getByRole("button", { name: "Enter", exact: true }).tap();
        await page.waitForFunction(() => window.taedquen.wait === "key" &&
                                         document.getElementById("screen").width === 640, null,
                                   { timeout: 30000 });
        await waitForLayout(page);
        const titles = await pictureBoxes(page);
        assert.equal(titles.imageWidth, 640);
        assert.ok(titles.width >= 0.8 * titles.spaceWidth, JSON.stringify(titles));
        // The credits' lines as the graphics layer drew them, spacing gone, on the page's log.
        const credits = await said(page);
        for (const line of ["part of the given literature,", "model of the plane and etc.",
                            "Ta.Ed.Quen."]) {
          assert.ok(credits.includes(line), `${line}: ${JSON.stringify(credits)}`);
        }
        assert.match(await saidOnPage(page), /Ta\.Ed\.Quen\./);
        assert.equal(await page.getAttribute("#said", "role"), "log");
        // The hint of the titles, once, under the picture.
        assert.match(await page.textContent("#hint"), /Fast-forward skips the titles/);
        await shot(page, `phone-${name}-credits`);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  }
});

test("on the overlay Tab moves through its controls and starts nothing; Enter on the start button starts", async () => {
  const { context, page, errors } = await openPage(desktop);
  try {
    // The start button has the keyboard once the page is ready.
    assert.equal(await page.evaluate(() => document.activeElement.id), "start");
    const focused = [];
    for (const key of ["Tab", "Tab", "Shift+Tab", "Shift+Tab", "Escape", "ArrowDown"]) {
      await page.keyboard.press(key);
      focused.push(await page.evaluate(() => document.activeElement.id ||
                                             document.activeElement.tagName));
    }
    assert.equal(await page.evaluate(() => window.taedquen.phase), "ready", focused.join());
    assert.equal(new Set(focused).size >= 3, true, focused.join());
    assert.equal(focused.at(-1), "start", focused.join());
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.taedquen.phase === "running");
    assert.ok(await page.isHidden("#overlay"));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("after ten Start again, each note once", async () => {
  // Music that is not there: the launcher's note at every start; the run ends at its prompt.
  const { context, page, errors } = await openPage(desktop, { query: "?exit-after=t1" });
  try {
    await placeSetupAndWait(page, quickSetupFile("C:\\TaEdQuen\\none.wav"));
    await page.click("#start");
    for (let run = 1; run <= 11; run++) {
      await page.waitForFunction((n) => window.taedquen.phase === "ended" &&
                                        window.taedquen.runs === n, run, { timeout: 30000 });
      if (run < 11) await page.click("#again");
    }
    const notes = await page.$$eval("#notes-list li", (items) => items.map((i) => i.textContent));
    assert.deepEqual(notes, ['the music C:\\TaEdQuen\\none.wav is missing: the demo will ask ' +
                             '"Continue y/n ?"']);
    // Dismissed, it stays away.
    await page.getByRole("button", { name: "Dismiss the notes" }).click();
    assert.ok(await page.isHidden("#notes"));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("a gamepad alone starts the demo, passes the titles, ends it and starts it again", async () => {
  const { context, page, errors } = await openPage(desktop, { initScript: gamepadStub });
  // A press or a release, and the page's poll of the pads (at each animation frame) past it.
  const button = async (i, value) => {
    await page.evaluate(([i, v]) => window.testPads.button(i, v), [i, value]);
    await waitForLayout(page);
  };
  const a = 0;
  const back = 8;
  try {
    await placeSetupAndWait(page, quickSetupFile());
    await page.evaluate(() => window.testPads.plugIn());
    // The button that starts, in the module's words for it.
    await page.waitForFunction(() => /press the south button \(A, Cross\) on the gamepad/.test(
      document.getElementById("start").textContent));
    // A starts; held on past the first title screen's wait, it passes nothing.
    await button(a, 1);
    await page.waitForFunction(() => window.taedquen.phase === "running");
    await page.waitForFunction(() => window.taedquen.wait === "key", null, { timeout: 30000 });
    assert.equal(await waitsBegun(page), 1);
    await button(a, 0);
    assert.deepEqual(await page.evaluate(() => window.taedquen.controlKeys), []);
    // Each press of A passes a title screen; Back is F10, which the scene's first frame takes.
    for (let screen = 1; screen <= 2; screen++) {
      const waits = await waitsBegun(page);
      await button(a, 1);
      await page.waitForFunction((n) => window.taedquen.waitsBegun > n ||
                                        window.taedquen.wait !== "key", waits);
      await button(a, 0);
      if (screen === 1) await waitForKeyWaitAfter(page, waits);
    }
    await button(back, 1);
    await page.waitForFunction(() => window.taedquen.controlsDown.includes("F10"));
    await button(back, 0);
    await page.waitForFunction(() => window.taedquen.phase === "ended", null, { timeout: 60000 });
    // And A starts it again.
    await button(a, 1);
    await page.waitForFunction(() => window.taedquen.phase === "running" &&
                                     window.taedquen.runs === 2);
    await button(a, 0);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// axe-core's findings that the page must not have: serious and critical ones, and the
// moderate ones about landmarks (content outside them, no main, ...).
async function axeFindings(page) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) {
    await page.addScriptTag({ path: axeScript });
  }
  const violations = await page.evaluate(async () =>
    (await window.axe.run(document, { resultTypes: ["violations"] })).violations
      .map(({ id, impact, nodes }) => ({ id, impact, targets: nodes.map((n) => n.target.join(" ")) })));
  return violations.filter(({ id, impact }) =>
    impact === "serious" || impact === "critical" || /landmark|region/.test(id));
}

test("axe-core finds nothing serious on the overlay, the running page and the end, on a desktop and on a phone", async (t) => {
  for (const [name, options] of [["desktop", desktop], ["phone", phone(390, 844)]]) {
    await t.test(name, async () => {
      const { context, page, errors } = await openPage(options, { query: "?speed=max" });
      try {
        await placeSetupAndWait(page, quickSetupFile());
        assert.deepEqual(await axeFindings(page), [], "the overlay");
        await page.click("#start");
        await page.waitForFunction(() => window.taedquen.wait === "key", null, { timeout: 30000 });
        assert.deepEqual(await axeFindings(page), [], "the running page");
        await keysThroughTitles(page);
        await page.keyboard.press("F10");
        await page.waitForFunction(() => window.taedquen.phase === "ended", null,
                                   { timeout: 30000 });
        assert.deepEqual(await axeFindings(page), [], "the end");
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  }
});
