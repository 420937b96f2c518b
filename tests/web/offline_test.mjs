// The page kept for visits without the network, and installable: after a first visit its
// service worker holds every file of the page's folder, and with the server stopped a reload
// (with a query too) runs the demo from that copy; a page changed on the server still
// reaches the visitor, but only a whole build is kept: a new build is kept in the old one's
// place, and one with a file missing leaves the old build's copy as it was, never mixed with
// the new build's files; a file that cannot be kept leaves the page running from the network; the manifest passes the browser's own check;
// over plain http from a host that is not this computer the page says why it cannot start.
// Each test has a browser profile of its own (service workers and caches live there, and a
// page in a private window is never installable). TAEDQUEN_PAGE_SHOTS=DIR saves the page
// run offline as a PNG file.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, unlinkSync, writeFileSync }
  from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

import { chromium } from "playwright-core";

import {
  chromiumArgs,
  chromiumOnPath,
  pageFolder,
  pollUntil,
  quickSetupFile,
  waitForPicture,
} from "./browser.mjs";
import { servePage } from "./serve.mjs";

const scratch = [];
process.on("exit", () => {
  for (const folder of scratch) rmSync(folder, { recursive: true, force: true });
});

function scratchFolder(name) {
  const folder = mkdtempSync(path.join(os.tmpdir(), `taedquen-${name}-`));
  scratch.push(folder);
  return folder;
}

// A browser with a profile of its own; its first tab. The name insecure.test leads to
// 127.0.0.1 too, as a host that is not this computer.
async function openBrowser() {
  const context = await chromium.launchPersistentContext(scratchFolder("profile"), {
    executablePath: chromiumOnPath(),
    args: [...chromiumArgs, "--host-resolver-rules=MAP insecure.test 127.0.0.1"],
    viewport: { width: 960, height: 760 },
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const lines = [];
  page.on("console", (message) => lines.push(message.text()));
  page.on("pageerror", (error) => lines.push(`page error: ${error.message}`));
  const failed = [];
  page.on("requestfailed", (request) => failed.push(new URL(request.url()).pathname));
  return { context, page, lines, failed };
}

// A copy of the page's folder to change, as a host would serve it (the build's hidden
// folders left out).
function copyOfPage() {
  const folder = scratchFolder("page");
  for (const file of readdirSync(pageFolder).filter((name) => !name.startsWith("."))) {
    cpSync(path.join(pageFolder, file), path.join(folder, file));
  }
  return folder;
}

const addressOf = (server) => `http://127.0.0.1:${server.address().port}/`;

// Stops the server, its open connections too, and makes sure nothing answers there.
async function stopServer(server) {
  const address = addressOf(server);
  await new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  await assert.rejects(fetch(address), "the stopped server still answers");
}

// Runs in the page: the kept copies by their paths, and the names of the caches that hold
// them.
async function keptCopies() {
  const names = (await caches.keys()).filter((name) => name.startsWith("taedquen-page"));
  const files = [];
  for (const name of names) {
    for (const request of await (await caches.open(name)).keys()) {
      files.push(new URL(request.url).pathname);
    }
  }
  return { names, files: files.sort() };
}

// Runs in the page: whether the kept copy of file holds text.
async function keptHolds([file, text]) {
  const kept = await caches.match(new URL(file, location.href).href);
  return kept !== undefined && (await kept.text()).includes(text);
}

// Polls check (a function run in the page, which may be async: waitForFunction would take
// its promise for a truthy value) until it holds.
function waitInPage(page, what, check, arg, timeoutMs = 30000) {
  return pollUntil(what, () => page.evaluate(check, arg), Boolean, timeoutMs);
}

// Waits until one of the page's console lines holds said.
function waitForLine(page, lines, said, timeoutMs = 30000) {
  return pollUntil(`the console says "${said}"`, () => lines.some((line) => line.includes(said)),
                   Boolean, timeoutMs);
}

// Waits until the page's service worker has kept the files and controls the page.
async function waitUntilKept(page) {
  await page.waitForFunction(
    () => window.taedquen.offline !== null && navigator.serviceWorker.controller !== null,
    null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.taedquen.offline), "kept");
}

// The page opened (or reloaded, as go does it) until it offers to start, then started with
// the quick setup file.
async function startDemo(page, go) {
  const response = await go();
  await page.waitForFunction(() => window.taedquen.phase === "ready", null, { timeout: 30000 });
  await page.setInputFiles("#picker", { name: "SetupC.ini", mimeType: "text/plain",
                                        buffer: quickSetupFile() });
  await page.click("#start");
  await waitForPicture(page, "the credits", (c) => c.width === 640 && c.green > 2000);
  return response;
}

test("a visit without the network runs the demo from the files the first visit kept", async (t) => {
  const server = await servePage(pageFolder);
  const address = addressOf(server);
  const { context, page, lines, failed } = await openBrowser();
  try {
    await page.goto(address);
    await waitUntilKept(page);
    // Every file of the page's folder, and the folder's own address; the worker itself is
    // the browser's to keep.
    const served = readdirSync(pageFolder).filter((name) => !name.startsWith(".") &&
                                                             name !== "sw.js" &&
                                                             !name.endsWith(".gz"));
    const kept = await page.evaluate(keptCopies);
    assert.equal(kept.names.length, 1, JSON.stringify(kept.names));
    assert.deepEqual(kept.files, ["/", ...served.map((name) => `/${name}`)].sort());

    await stopServer(server);
    await t.test("reloaded: from the credits and the logo to the scene, with the music", async () => {
      const reloaded = await startDemo(page, () => page.reload());
      assert.ok(reloaded.fromServiceWorker(), "the page did not come from the kept copy");
      await page.keyboard.press("Space");
      await page.keyboard.press("Enter");
      await waitForPicture(page, "the logo",
                           (c) => c.width === 640 && c.grey > 500 && c.red > 500 && c.blue > 500);
      const scene = await waitForPicture(page, "the scene", (c) => c.width === 320 && c.cyan > 100,
                                         40000);
      assert.ok(scene.green > 500, JSON.stringify(scene));
      if (process.env.TAEDQUEN_PAGE_SHOTS) {
        await page.screenshot({ path: path.join(process.env.TAEDQUEN_PAGE_SHOTS,
                                                "offline-scene-page.png") });
      }
      const audio = await page.evaluate(() => window.taedquen.audio);
      assert.ok(audio.samplesReceived > 8000 && audio.peak > 0.1, JSON.stringify(audio));
    });

    await t.test("opened with a query: the kept page, the query taken", async () => {
      const opened = await startDemo(page, () => page.goto(`${address}?speed=2`));
      assert.ok(opened.fromServiceWorker());
      await page.waitForFunction(() => window.taedquen.framesPerSecond === 2);
      assert.equal(await page.textContent("#speed"), "2 fps");
    });
    // Nothing the page asked for was missing from the copy (a script or a style sheet is
    // no page error).
    assert.deepEqual(failed, []);
    assert.deepEqual(lines.filter((line) => line.startsWith("page error")), []);
  } finally {
    await context.close();
    server.close();
  }
});

test("a page changed on the server reaches the visitor at once; a new build is kept whole in the old one's place", async () => {
  const folder = copyOfPage();
  const server = await servePage(folder);
  const address = addressOf(server);
  const { context, page } = await openBrowser();
  const retitle = (title) => {
    const file = path.join(folder, "index.html");
    const text = readFileSync(file, "utf8");
    writeFileSync(file, text.replace(/<title>.*<\/title>/, `<title>${title}</title>`));
  };
  try {
    await page.goto(address);
    await waitUntilKept(page);
    const first = await page.evaluate(keptCopies);

    // The same worker: the changed file is taken from the network, but the kept copy stays
    // the build's.
    retitle("taedquen changed");
    await page.reload();
    assert.equal(await page.title(), "taedquen changed");
    assert.ok(await page.evaluate(keptHolds, ["./", "<title>taedquen</title>"]));

    // A new build, as its worker's digest tells the browser: the new worker keeps every
    // file anew, its cache in place of the old one.
    retitle("taedquen rebuilt");
    const worker = path.join(folder, "sw.js");
    const built = readFileSync(worker, "utf8");
    const rebuilt = built.replace(/(\$\{cachePrefix\}-)[0-9a-f]{16}/, "$1rebuilt");
    assert.notEqual(rebuilt, built, "no digest in sw.js");
    writeFileSync(worker, rebuilt);
    await page.reload();
    assert.equal(await page.title(), "taedquen rebuilt");
    await waitInPage(page, "the new build's cache alone", async () => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === "taedquen-page-rebuilt";
    });
    assert.deepEqual(await page.evaluate(keptCopies),
                     { names: ["taedquen-page-rebuilt"], files: first.files });
    assert.ok(await page.evaluate(keptHolds, ["index.html", "<title>taedquen rebuilt</title>"]));

    await stopServer(server);
    await page.reload();
    assert.equal(await page.title(), "taedquen rebuilt");
    await page.waitForFunction(() => window.taedquen.phase === "ready", null, { timeout: 30000 });
  } finally {
    await context.close();
    server.close();
  }
});

test("a new build with a file missing leaves the old build's copy whole, unmixed, for visits without the network", async () => {
  const folder = copyOfPage();
  const server = await servePage(folder);
  const { context, page, lines } = await openBrowser();
  const change = (file, edit) => {
    const at = path.join(folder, file);
    writeFileSync(at, edit(readFileSync(at, "utf8")));
  };
  try {
    await page.goto(addressOf(server));
    await waitUntilKept(page);
    const first = await page.evaluate(keptCopies);

    // The second build: its page and module changed, its worker new, its icon not there.
    change("page.js", (text) => `${text}\nwindow.taedquenBuild = 2;\n`);
    change("taedquen.js", (text) => `${text}\n// the second build\n`);
    change("sw.js", (text) => text.replace(/(\$\{cachePrefix\}-)[0-9a-f]{16}/, "$1second"));
    unlinkSync(path.join(folder, "taedquen.png"));
    await page.reload();
    await page.waitForFunction(() => window.taedquen.phase === "ready", null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.taedquenBuild), 2, "the second build not shown");
    await waitForLine(page, lines,
                      "not kept for visits without the network: taedquen.png: HTTP status 404");
    assert.deepEqual(await page.evaluate(keptCopies), first);
    assert.ok(!(await page.evaluate(keptHolds, ["page.js", "taedquenBuild"])),
              "the second build's page.js kept");
    assert.ok(!(await page.evaluate(keptHolds, ["taedquen.js", "the second build"])),
              "the second build's taedquen.js kept");

    await stopServer(server);
    const reloaded = await startDemo(page, () => page.reload());
    assert.ok(reloaded.fromServiceWorker());
    assert.equal(await page.evaluate(() => window.taedquenBuild), undefined);
    assert.deepEqual(lines.filter((line) => line.startsWith("page error")), []);
  } finally {
    await context.close();
    server.close();
  }
});

test("a file the worker cannot keep leaves the page running from the network, and is named", async () => {
  const folder = copyOfPage();
  unlinkSync(path.join(folder, "taedquen.png"));  // the page runs without its icon
  const server = await servePage(folder);
  const { context, page, lines } = await openBrowser();
  try {
    await startDemo(page, () => page.goto(addressOf(server)));
    await page.waitForFunction(() => window.taedquen.offline !== null, null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.taedquen.offline), "not kept");
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller), null);
    assert.deepEqual((await page.evaluate(keptCopies)).names, []);
    const said = "not kept for visits without the network: taedquen.png: HTTP status 404";
    await pollUntil(`the console says "${said}"`, () => lines.some((line) => line.includes(said)),
                    Boolean, 30000);
  } finally {
    await context.close();
    server.close();
  }
});

test("the page is installable: the browser's own check, the manifest's fields and its icons", async () => {
  const server = await servePage(pageFolder);
  const address = addressOf(server);
  const { context, page } = await openBrowser();
  try {
    await page.goto(address);
    await waitUntilKept(page);
    const devtools = await context.newCDPSession(page);
    const { installabilityErrors } = await devtools.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const read = await devtools.send("Page.getAppManifest");
    assert.deepEqual(read.errors, []);
    assert.equal(read.url, `${address}manifest.webmanifest`);

    const response = await fetch(read.url);
    assert.equal(response.headers.get("content-type"), "application/manifest+json");
    const manifest = await response.json();
    assert.equal(manifest.name, "taedquen");
    assert.equal(manifest.short_name, "taedquen");
    assert.equal(new URL(manifest.start_url, read.url).href, address);
    assert.equal(manifest.display, "standalone");
    // The sizes browsers ask of an installable page, 192 and 512, and a maskable one; each a
    // PNG of the size it says.
    assert.deepEqual(manifest.icons.map(({ sizes, purpose }) => `${sizes} ${purpose}`),
                     ["192x192 any", "256x256 any", "512x512 any", "512x512 maskable"]);
    for (const { src, sizes, type } of manifest.icons) {
      const icon = await fetch(new URL(src, read.url));
      assert.equal(type, "image/png");
      assert.equal(icon.headers.get("content-type"), "image/png", src);
      const png = Buffer.from(await icon.arrayBuffer());
      assert.equal(png.subarray(0, 8).toString("hex"), "89504e470d0a1a0a", src);
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, sizes, src);
    }
  } finally {
    await context.close();
    server.close();
  }
});

test("over plain http from another host the page says it needs https, and offers no start", async () => {
  const server = await servePage(pageFolder);
  const { context, page } = await openBrowser();
  try {
    await page.goto(`http://insecure.test:${server.address().port}/`);
    await page.waitForFunction(() => window.taedquen.phase === "refused", null, { timeout: 30000 });
    assert.match(await page.textContent("#refusal"), /needs a secure address, https/);
    assert.ok(await page.isDisabled("#start"));
  } finally {
    await context.close();
    server.close();
  }
});
