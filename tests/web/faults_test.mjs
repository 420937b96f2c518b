// The page against what comes from outside, in a real browser (Debian's chromium, headless,
// driven by playwright-core): flights of megabytes, picked or named by ?keys=@URL, replay
// to their end; of a flight's end entries the earliest holds it, whatever their order; a
// picked file whose reading never comes is refused with the reason, and the demo starts
// without it; a broken gamepad object is skipped, said once, and a good pad is still read.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { launchChromium, pageFolder, quickSetupFile, waitForPicture } from "./browser.mjs";
import { servePage } from "./serve.mjs";

// Title keys at t1000, then entries far past the flight's end (never typed, but read and
// kept as a long flight's are) up to about 2 MB, and the end at frame 40.
function bigFlight() {
  const lines = ["t1000:Space", "t1000:Enter"];
  let bytes = 0;
  for (let frame = 100000; bytes < 2 << 20; frame++) {
    const line = `f${frame}:${frame % 2 ? "Left" : "Up"}`;
    lines.push(line);
    bytes += line.length + 1;
  }
  lines.push("f40:end");
  return Buffer.from(lines.join("\n") + "\n");
}

const flights = {
  "big.keys": bigFlight(),
  "two-ends.keys": Buffer.from("t1000:Space\nt1000:Enter\nf50:end\nf30:end\n"),
};

let server;
let browser;

before(async () => {
  server = await servePage(pageFolder, 0, {
    flights: (name, response) => {
      const body = flights[name.slice(1)];
      response.writeHead(body ? 200 : 404, { "Content-Type": "text/plain" });
      response.end(body);
    },
  });
  browser = await launchChromium(chromium);
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page opened with query and an init script, ready to start; the page's errors gathered.
async function openPage(query = "", initScript = undefined) {
  const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  await page.waitForFunction(() => ["ready", "refused"].includes(window.taedquen.phase));
  assert.equal(await page.evaluate(() => window.taedquen.message), "");
  return { context, page, errors };
}

const setupFile = () => ({ name: "SetupC.ini", mimeType: "text/plain", buffer: quickSetupFile() });

test("a flight replays to its earliest end, of any size the launcher takes, picked or named by ?keys=@URL", async (t) => {
  for (const [how, name, query, end] of [
    ["two end entries out of order, picked", "two-ends.keys", "", 30],
    ["2 MB, picked", "big.keys", "", 40],
    ["2 MB, named by ?keys=@URL", "big.keys", "?keys=@flights/big.keys", 40],
  ]) {
    await t.test(how, async () => {
      const { context, page, errors } = await openPage(query);
      try {
        const files = [setupFile()];
        if (!query) files.push({ name, mimeType: "text/plain", buffer: flights[name] });
        await page.setInputFiles("#picker", files);
        if (!query) await page.waitForFunction((n) => window.taedquen.flight === n, name);
        await page.click("#start");
        await page.click("#fast");
        await page.waitForFunction(() => window.taedquen.runMode === "paused", null,
                                   { timeout: 120000 });
        assert.equal(await page.evaluate(() => window.taedquen.frame), end);
        assert.match(await page.evaluate(() => window.taedquen.notes.join("\n")),
                     /the flight's keys end here/);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  }
});

// Runs in the page: a file picked (as the picker or a drop gives it) whose reading never
// comes, as from a drive that stopped answering.
function pickStalledFiles(names) {
  const files = names.map((name) => {
    const file = new File(["x"], name);
    const never = () => new Promise(() => {});
    Object.assign(file, { arrayBuffer: never, text: never,
                          stream: () => new ReadableStream({ pull: never }) });
    return file;
  });
  addFiles(files);
}

test("a picked file whose reading never comes is refused with the reason, and the demo starts without it", async () => {
  const { context, page, errors } = await openPage();
  try {
    await page.setInputFiles("#picker", setupFile());
    await page.evaluate(pickStalledFiles, ["ship.asc", "stalled.keys"]);
    await page.waitForFunction(() => window.taedquen.userFiles?.some((f) => f.refused) &&
                                      window.taedquen.flightRefused, null, { timeout: 60000 });
    const ship = (await page.evaluate(() => window.taedquen.userFiles))
      .find((f) => f.name === "ship.asc");
    assert.match(ship.refused, /^reading it stalled: nothing came for \d+ s$/);
    assert.match(await page.textContent("#files"), /ship\.asc.*refused, the bundled one stays/s);
    assert.match(await page.textContent("#flights"),
                 /^stalled\.keys: refused, no flight is replayed: reading it stalled: nothing came/);
    assert.ok(await page.isEnabled("#start"));
    await page.click("#start");
    await waitForPicture(page, "the credits", (c) => c.width === 640 && c.green > 2000);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// Runs in the page before its own scripts: navigator.getGamepads() gives pads broken in
// the ways a faulty Gamepad API has shown (no axes, no buttons, a field that throws), and
// the test plugs a good one in beside them.
function brokenGamepads() {
  const standard = { mapping: "standard", connected: true, timestamp: 0 };
  const buttons = () => Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
  const pads = [
    { ...standard, index: 0, id: "pad without axes", buttons: buttons() },
    { ...standard, index: 1, id: "pad without buttons", axes: [0, 0, 0, 0] },
    Object.defineProperty({ ...standard, index: 2, id: "pad that throws", buttons: buttons() },
                          "axes", { get() { throw new Error("no axes here"); } }),
  ];
  Object.defineProperty(navigator, "getGamepads", { value: () => pads, configurable: true });
  window.testPads = {
    plugIn() {
      pads[3] = { ...standard, index: 3, id: "good pad", buttons: buttons(), axes: [0, 0, 0, 0] };
      // As the browser tells a page of a pad that comes.
      dispatchEvent(new Event("gamepadconnected"));
    },
    button(i, value) {
      pads[3].buttons[i] = { pressed: value > 0.1, value };
    },
  };
}

test("a broken gamepad object is skipped and said once; a good pad plugged in beside it is read", async () => {
  const { context, page, errors } = await openPage("", brokenGamepads);
  try {
    await page.setInputFiles("#picker", setupFile());
    await page.click("#start");
    await waitForPicture(page, "the credits", (c) => c.width === 640 && c.green > 2000);
    await page.waitForFunction(() => window.taedquen.wait === "key");
    await page.evaluate(() => window.testPads.plugIn());
    // The button held until the module has typed its key (a poll at each animation frame).
    await page.evaluate(() => window.testPads.button(0, 1));
    await page.waitForFunction(() => window.taedquen.controlKeys.length > 0);
    await page.evaluate(() => window.testPads.button(0, 0));
    assert.deepEqual(await page.evaluate(() => window.taedquen.controlKeys),
                     [["pad yes", 0x1C0D]]);
    const notes = await page.evaluate(() => window.taedquen.notes);
    for (const id of ["pad without axes", "pad without buttons", "pad that throws"]) {
      const said = notes.filter((note) => note.includes(`"${id}"`));
      assert.equal(said.length, 1, `${id}: ${JSON.stringify(notes)}`);
      assert.match(said[0], /cannot be read.*skipped/);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
