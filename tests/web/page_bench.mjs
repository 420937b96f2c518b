// The page's speed beside the native program's, measured side by side in turns:
//   node page_bench.mjs NATIVE_BINARY PAGE_FOLDER [ROUNDS]
// Each round runs the frame loop at no speed limit natively (headless) and in the page
// (?speed=max, headless chromium), each for the same number of frames, and takes the
// frame loop's frames per second of host time from each one's --stats line; then the
// page's CPU (all of chromium's processes) over ten seconds of the scene at the default
// speed. Prints each round and the medians, with the ratio page / native.
import { execFileSync, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { servePage } from "./serve.mjs";

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const [nativeBinary, pageFolder, roundsText] = process.argv.slice(2);
if (!nativeBinary || !pageFolder) {
  console.error("usage: node page_bench.mjs NATIVE_BINARY PAGE_FOLDER [ROUNDS]");
  process.exit(2);
}
const rounds = Number(roundsText ?? 3);
const frames = 150000;
const keys = `t1000:Space,t1000:Space,f${frames}:F10`;
const cpuSeconds = 10;

// The bundled setup file with the largest delay divisor, so the title sequence passes at
// once in the page too.
function quickSetupFile() {
  const lines = readFileSync(path.join(top, "data/c/SetupC.ini"), "latin1").split("\r\n");
  lines[24] = "65535";
  return Buffer.from(lines.join("\r\n"), "latin1");
}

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

function chromiumOnPath() {
  for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        execFileSync("test", ["-x", path.join(folder, name)]);
        return path.join(folder, name);
      } catch {}
    }
  }
  throw new Error("no chromium on PATH");
}

const server = await servePage(pageFolder);
const root = typeof process.getuid === "function" && process.getuid() === 0;
const browser = await chromium.launch({ executablePath: chromiumOnPath(),
                                        args: root ? ["--no-sandbox"] : [] });
const address = `http://127.0.0.1:${server.address().port}/`;

async function startPage(query) {
  const page = await browser.newPage();
  const lines = [];
  page.on("console", (message) => lines.push(message.text()));
  await page.goto(address + query);
  await page.waitForFunction(() => window.taedquen.phase === "ready");
  await page.setInputFiles("#picker", { name: "SetupC.ini", mimeType: "text/plain",
                                        buffer: quickSetupFile() });
  await page.click("#start");
  return { page, lines };
}

async function pageFramesPerSecond() {
  const { page, lines } = await startPage(`?speed=max&keys=${keys}`);
  await page.waitForFunction(() => window.taedquen.phase === "ended", null,
                             { timeout: 600000, polling: 500 });
  await page.close();
  return loopFramesPerSecond(lines.find((line) => line.startsWith("stats:")));
}

// Chromium's CPU time, all its processes, over cpuSeconds of the scene at 70 frames/s.
async function pageCpuShare() {
  const { page } = await startPage("?keys=t1000:Space,t1000:Space");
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
const results = { native: [], page: [], ratio: [], cpu: [] };
for (let round = 1; round <= rounds; round++) {
  const native = nativeFramesPerSecond();
  const inPage = await pageFramesPerSecond();
  const cpu = await pageCpuShare();
  results.native.push(native);
  results.page.push(inPage);
  results.ratio.push(inPage / native);
  results.cpu.push(cpu);
  console.log(`round ${round}: native ${native.toFixed(0)} frames/s, page ${inPage.toFixed(0)} ` +
              `frames/s, page / native ${(inPage / native).toFixed(2)}; the page's CPU in the ` +
              `scene at 70 frames/s: ${(cpu * 100).toFixed(1)}% of a core`);
}
console.log(`median: native ${median(results.native).toFixed(0)} frames/s, page ` +
            `${median(results.page).toFixed(0)} frames/s, page / native ` +
            `${median(results.ratio).toFixed(2)}; the page's CPU ${(median(results.cpu) * 100).toFixed(1)}% of a core`);
await browser.close();
server.close();
