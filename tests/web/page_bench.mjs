// The page's speed beside the native program's, measured side by side in turns:
//   node page_bench.mjs NATIVE_BINARY PAGE_FOLDER [ROUNDS] [--before EARLIER_PAGE_FOLDER]
// Each round runs the frame loop at no speed limit natively (headless) and in the page
// (?speed=max, headless chromium), each for the same number of frames, natively right
// before and right after each page, and takes the frame loop's frames per second of host
// time from each one's --stats line (the page's ratio is to the mean of the native runs
// around it); then the page's CPU (all of chromium's processes) over ten seconds of the
// scene at the default speed, and that of the bare canvas page (bare_page/: a picture on a
// canvas 70 times a second and a silent audio worklet, the floor under any page that shows
// the demo) right before and right after each page, at the page's size and audio rate, and
// the pictures a second each put on its canvas; and the page's CPU on its start overlay, idle
// (loaded, not started). Prints each round and the medians, with the ratios page / native
// and page / bare page. With --before, each round also runs an earlier
// build of the page the same way, right after this one, so that both meet the shared
// machine's load alike.
import { spawnSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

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
const bare = { folder: path.join(path.dirname(fileURLToPath(import.meta.url)), "bare_page") };
for (const build of [...builds, bare]) {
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

// Chromium's CPU time, all its processes, over the next cpuSeconds, as a share of a core,
// and the pictures a second that the page put on its canvas meanwhile (presents() counts
// them in the page).
async function cpuShare(page, presents) {
  const cdp = await browser.newBrowserCDPSession();
  const total = async () => {
    const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
    return processInfo.reduce((sum, p) => sum + p.cpuTime, 0);
  };
  const before = await total();
  const presentsBefore = await page.evaluate(presents);
  const startedMs = Date.now();
  await page.waitForTimeout(cpuSeconds * 1000);
  const seconds = (Date.now() - startedMs) / 1000;
  const share = (await total() - before) / seconds;
  const presentsPerSecond = (await page.evaluate(presents) - presentsBefore) / seconds;
  await cdp.detach();
  return { share, presentsPerSecond };
}

// The page in the scene at 70 frames/s.
async function startScene(build) {
  const { page } = await startPage(build, "?keys=t1000:Space,t1000:Space");
  await page.waitForFunction(() => document.getElementById("screen").width === 320, null,
                             { timeout: 60000 });
  await page.waitForTimeout(1000);
  return page;
}

async function pageCpuShare(build) {
  const page = await startScene(build);
  const cpu = await cpuShare(page, () => window.taedquen.presents);
  await page.close();
  return cpu;
}

// The page loaded and waiting on its start overlay.
async function idleCpuShare(build) {
  const page = await browser.newPage();
  await page.goto(build.address);
  await page.waitForFunction(() => window.taedquen.phase === "ready");
  await page.waitForTimeout(1000);
  const { share } = await cpuShare(page, () => 0);
  await page.close();
  return share;
}

// The scene's picture size on the screen and the audio graph's rate, which the bare page
// takes.
async function sceneShown(build) {
  const page = await startScene(build);
  const shown = await page.evaluate(() => {
    const { width, height } = document.getElementById("screen").getBoundingClientRect();
    return { size: `${Math.round(width)}x${Math.round(height)}`,
             rateHz: window.taedquen.audio.contextRateHz };
  });
  await page.close();
  return shown;
}

const shown = await sceneShown(builds[0]);
async function bareCpuShare() {
  const page = await browser.newPage();
  await page.goto(`${bare.address}?rate=${shown.rateHz}&size=${shown.size}`);
  await page.click("#start");
  await page.waitForFunction(() => window.bare.phase === "running");
  await page.waitForTimeout(1000);
  const cpu = await cpuShare(page, () => window.bare.presents);
  await page.close();
  return cpu;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const results = { native: [], bare: [], barePresents: [] };
for (const build of builds) {
  results[build.name] = { fps: [], ratio: [], cpu: [], cpuRatio: [], presents: [], idle: [] };
}
const percent = (share) => `${(share * 100).toFixed(1)}%`;
const describeBare = (cpu, presents) =>
  `bare page ${percent(cpu)} of a core, ${presents.toFixed(1)} pictures/s`;
const describe = (name, fps, ratio, cpu, cpuRatio, presents, idle) =>
  `${name} ${fps.toFixed(0)} frames/s, ${name} / native ${ratio.toFixed(2)}, ${name}'s CPU in ` +
  `the scene at 70 frames/s ${percent(cpu)} of a core, ${cpuRatio.toFixed(2)} times the bare ` +
  `page's, ${presents.toFixed(1)} pictures/s, idle on its overlay ${percent(idle)} of a core`;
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
  // The bare page right before and right after each page's CPU, as with the native runs.
  const bareRuns = [await bareCpuShare()];
  const cpus = [];
  for (const build of builds) {
    cpus.push(await pageCpuShare(build));
    bareRuns.push(await bareCpuShare());
  }
  const idles = [];
  for (const build of builds) {
    idles.push(await idleCpuShare(build));
  }
  const bareCpu = bareRuns.reduce((sum, run) => sum + run.share, 0) / bareRuns.length;
  const barePresents =
    bareRuns.reduce((sum, run) => sum + run.presentsPerSecond, 0) / bareRuns.length;
  results.bare.push(bareCpu);
  results.barePresents.push(barePresents);
  const parts = [`native ${native.toFixed(0)} frames/s`, describeBare(bareCpu, barePresents)];
  for (const [n, build] of builds.entries()) {
    const fps = pageRuns[n];
    const nativeAround = (nativeRuns[n] + nativeRuns[n + 1]) / 2;
    const bareAround = (bareRuns[n].share + bareRuns[n + 1].share) / 2;
    const { share: cpu, presentsPerSecond } = cpus[n];
    const r = results[build.name];
    r.fps.push(fps);
    r.ratio.push(fps / nativeAround);
    r.cpu.push(cpu);
    r.cpuRatio.push(cpu / bareAround);
    r.presents.push(presentsPerSecond);
    r.idle.push(idles[n]);
    parts.push(describe(build.name, fps, fps / nativeAround, cpu, cpu / bareAround,
                        presentsPerSecond, idles[n]));
  }
  console.log(`round ${round}: ${parts.join("; ")}`);
}
const medians = [`native ${median(results.native).toFixed(0)} frames/s`,
                 describeBare(median(results.bare), median(results.barePresents))];
for (const build of builds) {
  const r = results[build.name];
  medians.push(describe(build.name, median(r.fps), median(r.ratio), median(r.cpu),
                        median(r.cpuRatio), median(r.presents), median(r.idle)));
}
console.log(`median: ${medians.join("; ")}`);
await browser.close();
for (const build of [...builds, bare]) {
  build.server.close();
}
