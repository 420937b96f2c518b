// The page's speed beside the native program's, measured side by side in turns:
//   node page_bench.mjs NATIVE_BINARY PAGE_FOLDER [ROUNDS] [--before EARLIER_PAGE_FOLDER]
// Each round runs the frame loop at no speed limit natively (headless) and in the page
// (?speed=max, headless chromium), each for the same number of frames, natively right
// before and right after each page, and takes the frame loop's frames per second of host
// time from each one's --stats line (the page's ratio is to the mean of the native runs
// around it); then the page's CPU (all of chromium's processes) over ten seconds of the
// scene at the default speed. Prints each round and the medians, with the ratio page /
// native. With --before, each round also runs an earlier build of the page the same way,
// right after this one, so that both meet the shared machine's load alike.
import { spawnSync } from "node:child_process";

import { chromium } from "playwright-core";

import { launchChromium, quickSetupFile } from "./browser.mjs";
import { servePage } from "./serve.mjs";

const usage = "usage: node page_bench.mjs NATIVE_BINARY PAGE_FOLDER [ROUNDS] " +
              "[--before EARLIER_PAGE_FOLDER]";
const positional = [];
let beforeFolder = null;
for (const args = process.argv.slice(2); args.length > 0;) {
  const arg = args.shift();
  if (arg === "--before") {
    beforeFolder = args.shift();
    if (!beforeFolder) {
      console.error(usage);
      process.exit(2);
    }
  } else {
    positional.push(arg);
  }
}
const [nativeBinary, pageFolder, roundsText] = positional;
const rounds = Number(roundsText ?? 3);
if (!nativeBinary || !pageFolder || positional.length > 3 || !Number.isInteger(rounds) ||
    rounds < 1) {
  console.error(usage);
  process.exit(2);
}
const frames = 150000;
const keys = `t1000:Space,t1000:Space,f${frames}:F10`;
const cpuSeconds = 10;

function loopFramesPerSecond(statsLine) {
  const match = /([\d.]+) frames\/s host/.exec(statsLine ?? "");
  if (!match) throw new Error(`no stats line: ${statsLine}`);
  return Number(match[1]);
}

function nativeFramesPerSecond() {
  const run = spawnSync(nativeBinary, ["--headless", "--speed", "max", "--stats", "--keys", keys],
                        { encoding: "utf8", stdio: ["ignore", "ignore", "pipe"] });
  return loopFramesPerSecond(run.stderr.split("\n").find((line) => line.startsWith("stats:")));
}

const builds = [{ name: "page", folder: pageFolder }];
if (beforeFolder) {
  builds.push({ name: "before", folder: beforeFolder });
}
for (const build of builds) {
  build.server = await servePage(build.folder);
  build.address = `http://127.0.0.1:${build.server.address().port}/`;
}
const browser = await launchChromium(chromium);

async function startPage(build, query) {
  const page = await browser.newPage();
  const lines = [];
  page.on("console", (message) => lines.push(message.text()));
  await page.goto(build.address + query);
  await page.waitForFunction(() => window.taedquen.phase === "ready");
  await page.setInputFiles("#picker", { name: "SetupC.ini", mimeType: "text/plain",
                                        buffer: quickSetupFile() });
  await page.click("#start");
  return { page, lines };
}

async function pageFramesPerSecond(build) {
  const { page, lines } = await startPage(build, `?speed=max&keys=${keys}`);
  await page.waitForFunction(() => window.taedquen.phase === "ended", null,
                             { timeout: 600000, polling: 500 });
  await page.close();
  return loopFramesPerSecond(lines.find((line) => line.startsWith("stats:")));
}

// Chromium's CPU time, all its processes, over cpuSeconds of the scene at 70 frames/s.
async function pageCpuShare(build) {
  const { page } = await startPage(build, "?keys=t1000:Space,t1000:Space");
  await page.waitForFunction(() => document.getElementById("screen").width === 320, null,
                             { timeout: 60000 });
  await page.waitForTimeout(1000);
  const cdp = await browser.newBrowserCDPSession();
  const total = async () => {
    const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
    return processInfo.reduce((sum, p) => sum + p.cpuTime, 0);
  };
  const before = await total();
  const startedMs = Date.now();
  await page.waitForTimeout(cpuSeconds * 1000);
  const share = (await total() - before) / ((Date.now() - startedMs) / 1000);
  await cdp.detach();
  await page.close();
  return share;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const results = { native: [] };
for (const build of builds) {
  results[build.name] = { fps: [], ratio: [], cpu: [] };
}
const describe = (name, fps, ratio, cpu) =>
  `${name} ${fps.toFixed(0)} frames/s, ${name} / native ${ratio.toFixed(2)}, ${name}'s CPU in ` +
  `the scene at 70 frames/s ${(cpu * 100).toFixed(1)}% of a core`;
// The shared machine's speed drifts, even within a round: each page's figure is set against
// native runs right before and right after it (their mean).
for (let round = 1; round <= rounds; round++) {
  const nativeRuns = [nativeFramesPerSecond()];
  const pageRuns = [];
  for (const build of builds) {
    pageRuns.push(await pageFramesPerSecond(build));
    nativeRuns.push(nativeFramesPerSecond());
  }
  const native = nativeRuns.reduce((sum, fps) => sum + fps, 0) / nativeRuns.length;
  results.native.push(native);
  const parts = [`native ${native.toFixed(0)} frames/s`];
  for (const [n, build] of builds.entries()) {
    const fps = pageRuns[n];
    const nativeAround = (nativeRuns[n] + nativeRuns[n + 1]) / 2;
    const cpu = await pageCpuShare(build);
    const r = results[build.name];
    r.fps.push(fps);
    r.ratio.push(fps / nativeAround);
    r.cpu.push(cpu);
    parts.push(describe(build.name, fps, fps / nativeAround, cpu));
  }
  console.log(`round ${round}: ${parts.join("; ")}`);
}
const medians = [`native ${median(results.native).toFixed(0)} frames/s`];
for (const build of builds) {
  const r = results[build.name];
  medians.push(describe(build.name, median(r.fps), median(r.ratio), median(r.cpu)));
}
console.log(`median: ${medians.join("; ")}`);
await browser.close();
for (const build of builds) {
  build.server.close();
}
