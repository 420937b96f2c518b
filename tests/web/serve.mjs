// A static server for the page's folder on 127.0.0.1: used by scripts/web and the page's
// browser test. Serves files inside the folder only, never a hidden one. Every request gets
// an answer with a status (400 for a path it cannot read, 405 for a method other than GET
// or HEAD, 404 for a file it does not serve, 500 should reading fail otherwise), and no
// request ends the server. A file with a FILE.gz beside it (the build makes them, after the
// file) goes compressed to a browser that takes gzip. Browsers are asked to check each file again at
// every visit (no-cache), and a file they hold still is answered 304 by its tag. A test may
// mount more folders beside the page's, each under a top-level name of its own, or a
// function of its own that answers the requests there.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".keys": "text/plain; charset=utf-8",
  ".svg": "image/svg+xml",
};

// The file a request's path names inside root (or inside a folder mounted under its first
// part), or the status that refuses it.
function fileFor(root, requestUrl, mounts) {
  let relative;
  try {
    const pathname = new URL(requestUrl, "http://127.0.0.1").pathname;
    relative = decodeURIComponent(pathname === "/" ? "/index.html" : pathname);
  } catch {
    return { status: 400 };  // a malformed escape (GET /%) or no URL at all
  }
  if (relative.includes("\0")) {
    return { status: 400 };
  }
  const mount = /^\/([^/]+)(\/.*)$/.exec(relative);
  if (mount && Object.hasOwn(mounts, mount[1])) {
    if (typeof mounts[mount[1]] === "function") {
      return { handler: mounts[mount[1]], relative: mount[2] };
    }
    root = mounts[mount[1]];
    relative = mount[2];
  }
  const file = path.resolve(root, "." + relative);
  const hidden = relative.split("/").some((part) => part.startsWith("."));
  if (!file.startsWith(root + path.sep) || hidden) {
    return { status: 404 };
  }
  return { file };
}

function answer(response, status, headers = {}) {
  if (!response.headersSent) {
    response.writeHead(status, headers);
  }
  response.end();
}

async function serve(root, mounts, request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    answer(response, 405, { Allow: "GET, HEAD" });
    return;
  }
  const { file, status, handler, relative } = fileFor(root, request.url, mounts);
  if (handler) {
    handler(relative, response);
    return;
  }
  if (!file) {
    answer(response, status);
    return;
  }
  let body;
  let about;
  try {
    body = await readFile(file);
    about = await stat(file);
  } catch (error) {
    const missing = ["ENOENT", "ENOTDIR", "EISDIR", "EACCES", "ENAMETOOLONG"];
    answer(response, missing.includes(error.code) ? 404 : 500);
    return;
  }
  const headers = {
    "Content-Type": types[path.extname(file)] ?? "application/octet-stream",
    "Cache-Control": "no-cache",
    ETag: `"${about.size.toString(36)}-${Math.floor(about.mtimeMs).toString(36)}"`,
  };
  // A FILE.gz older than FILE is left alone: it holds an earlier FILE.
  const compressed = await stat(`${file}.gz`).then(
    (gz) => (gz.mtimeMs >= about.mtimeMs ? readFile(`${file}.gz`) : null), () => null);
  if (compressed) {
    headers.Vary = "Accept-Encoding";
    if (takesGzip(request.headers["accept-encoding"])) {
      body = compressed;
      headers["Content-Encoding"] = "gzip";
      headers.ETag = headers.ETag.replace(/"$/, '-gz"');
    }
  }
  if (request.headers["if-none-match"]?.split(/\s*,\s*/).includes(headers.ETag)) {
    answer(response, 304, headers);
    return;
  }
  headers["Content-Length"] = body.length;
  response.writeHead(200, headers);
  response.end(body);
}

// Whether an Accept-Encoding header takes gzip (not with q=0).
function takesGzip(accepted = "") {
  return accepted.split(",").some((part) => {
    const [coding, ...parameters] = part.trim().toLowerCase().split(/\s*;\s*/);
    const q = parameters.find((p) => p.startsWith("q="));
    return (coding === "gzip" || coding === "*") && (!q || Number(q.slice(2)) > 0);
  });
}

// Why the server cannot listen on port, in one line.
function listenTrouble(error, port) {
  if (error.code === "EADDRINUSE") return `port ${port} is in use; try --port`;
  if (error.code === "EACCES") return `port ${port} is not open to this user; try --port`;
  return `cannot listen on 127.0.0.1 port ${port}: ${error.message}`;
}

// Gives the server listening on port (0: any free one) once it listens; refuses with an
// Error whose message says in one line why it cannot. mounts: { name: folder } serves each
// folder's files under /name/; { name: answer } calls answer(path, response) for each request
// under /name/, path being the rest of the request's path.
export function servePage(folder, port = 0, mounts = {}) {
  const root = path.resolve(folder);
  const mounted = Object.fromEntries(Object.entries(mounts).map(
    ([name, mount]) => [name, typeof mount === "function" ? mount : path.resolve(mount)]));
  const server = createServer((request, response) => {
    serve(root, mounted, request, response).catch(() => answer(response, 500));
  });
  // A request the HTTP parser cannot read gets its 400 before the connection closes.
  server.on("clientError", (error, socket) => {
    if (socket.writable && !socket.writableEnded) {
      socket.end("HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    } else {
      socket.destroy();
    }
  });
  return new Promise((resolve, reject) => {
    const refuse = (error) => reject(new Error(listenTrouble(error, port)));
    server.once("error", refuse);
    server.listen(port, "127.0.0.1", () => {
      server.off("error", refuse);
      // Later troubles (no file descriptors left, say) are told, and the server goes on.
      server.on("error", (error) => console.error(`serve.mjs: ${error.message}`));
      resolve(server);
    });
  });
}

// The port of the command line: a whole number from 0 to 65535.
function portNumber(text) {
  if (text === undefined) return 8070;
  if (!/^[0-9]{1,5}$/.test(text) || Number(text) > 65535) {
    throw new Error("the port must be a whole number from 0 to 65535");
  }
  return Number(text);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, portText] = process.argv.slice(2);
  try {
    const server = await servePage(folder ?? ".", portNumber(portText));
    console.log(`The demo's page: http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  } catch (error) {
    console.error(`scripts/web: ${error.message}`);
    process.exit(1);
  }
}
