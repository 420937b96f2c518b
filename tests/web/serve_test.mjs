// The page's server (serve.mjs, as scripts/web runs it): every request is answered with a
// status and none ends the server; a file goes compressed where the build made it so and
// the browser takes it, and one the browser holds still is not sent again; a port in use
// is told in one line.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { get } from "node:http";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { gunzipSync, gzipSync } from "node:zlib";

import { servePage } from "./serve.mjs";

const serveScript = path.join(path.dirname(fileURLToPath(import.meta.url)), "serve.mjs");
const folder = mkdtempSync(path.join(tmpdir(), "taedquen-serve-"));
writeFileSync(path.join(folder, "index.html"), "<!doctype html>");
writeFileSync(path.join(folder, ".secret"), "hidden");
const script = "console.log('the page');\n".repeat(50);
writeFileSync(path.join(folder, "page.js"), script);
writeFileSync(path.join(folder, "page.js.gz"), gzipSync(script));

// Runs serve.mjs on port; gives the process and what it printed once it listens or ends.
function startServer(port) {
  const child = spawn(process.execPath, [serveScript, folder, String(port)]);
  let stdout = "";
  let stderr = "";
  child.stdout.on("data", (chunk) => (stdout += chunk));
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const started = new Promise((resolve) => {
    child.stdout.on("data", () => {
      const address = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(stdout);
      if (address) resolve({ port: Number(address[1]) });
    });
    child.on("exit", (code) => resolve({ code, stdout, stderr }));
  });
  return { child, started };
}

// The status line of a raw request, as the server answered it.
function rawStatus(port, request) {
  return new Promise((resolve, reject) => {
    let reply = "";
    const socket = connect(port, "127.0.0.1", () => socket.write(request));
    socket.on("data", (chunk) => (reply += chunk));
    socket.on("end", () => resolve(reply.split("\r\n")[0]));
    socket.on("error", reject);
  });
}

let server;
let port;

before(async () => {
  server = startServer(0);
  ({ port } = await server.started);
  assert.ok(port, "serve.mjs did not start");
});

after(() => server.child.kill());

test("every request is answered with a status, and the server goes on", async () => {
  const cases = [
    ["GET", "/", 200],
    ["GET", "/index.html", 200],
    ["GET", "/%", 400],
    ["GET", "/%zz/index.html", 400],
    ["GET", "/index.html%00", 400],
    ["GET", "/missing.js", 404],
    ["GET", "/.secret", 404],
    ["GET", "/%2e%2e/%2e%2e/etc/passwd", 404],
    ["POST", "/", 405],
    ["HEAD", "/", 200],
  ];
  for (const [method, target, status] of cases) {
    // Raw, so that the target reaches the server exactly as written here.
    const line = await rawStatus(port, `${method} ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`);
    assert.match(line, new RegExp(`^HTTP/1\\.1 ${status} `), `${method} ${target}`);
  }
  assert.match(await rawStatus(port, "NOT HTTP AT ALL\r\n\r\n"), /^HTTP\/1\.1 400 /);
  const page = await fetch(`http://127.0.0.1:${port}/`);
  assert.equal(page.status, 200);
  assert.equal(await page.text(), "<!doctype html>");
  assert.equal(server.child.exitCode, null, "the server ended");
});

// A GET with the given request headers: the status, the headers and the bytes as sent.
function getRaw(target, headers = {}) {
  return new Promise((resolve, reject) => {
    get({ host: "127.0.0.1", port, path: target, headers }, (reply) => {
      const chunks = [];
      reply.on("data", (chunk) => chunks.push(chunk));
      reply.on("end", () => resolve({ status: reply.statusCode, headers: reply.headers,
                                      body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}

test("a file with its .gz beside it goes compressed to a browser that takes gzip, and a file held still is not sent again", async () => {
  const cases = [
    ["gzip, deflate, br", "gzip"],
    ["br;q=1.0, gzip;q=0.5", "gzip"],
    ["*", "gzip"],
    ["gzip;q=0, deflate", undefined],
    [undefined, undefined],
  ];
  for (const [accepted, encoding] of cases) {
    const reply = await getRaw("/page.js", accepted ? { "Accept-Encoding": accepted } : {});
    assert.equal(reply.status, 200, accepted);
    assert.equal(reply.headers["content-encoding"], encoding, accepted);
    assert.equal(reply.headers["content-type"], "text/javascript; charset=utf-8");
    assert.equal(reply.headers["cache-control"], "no-cache");
    assert.equal(reply.headers.vary, "Accept-Encoding");
    assert.equal((encoding ? gunzipSync(reply.body) : reply.body).toString(), script, accepted);
    // Asked again with its tag: 304 and no body, for the encoding asked for.
    const again = await getRaw("/page.js", { ...(accepted ? { "Accept-Encoding": accepted } : {}),
                                             "If-None-Match": reply.headers.etag });
    assert.equal(again.status, 304, accepted);
    assert.equal(again.body.length, 0);
  }
  // A file the build did not compress goes as it is, without Vary.
  const plain = await getRaw("/index.html", { "Accept-Encoding": "gzip" });
  assert.equal(plain.headers["content-encoding"], undefined);
  assert.equal(plain.headers.vary, undefined);
  assert.equal(plain.body.toString(), "<!doctype html>");
});

test("a port in use is told in one line, without a stack trace", async () => {
  const taken = await servePage(folder);
  try {
    const takenPort = taken.address().port;
    const { code, stdout, stderr } = await startServer(takenPort).started;
    assert.equal(code, 1);
    assert.equal(stdout, "");
    assert.equal(stderr, `scripts/web: port ${takenPort} is in use; try --port\n`);
  } finally {
    taken.close();
  }
});

test("a port that is no number is refused in one line", async () => {
  const { code, stderr } = await startServer("80a").started;
  assert.equal(code, 1);
  assert.equal(stderr, "scripts/web: the port must be a whole number from 0 to 65535\n");
});
