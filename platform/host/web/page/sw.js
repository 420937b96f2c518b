// The page's service worker: keeps the page's files, so that a visit without the network
// still runs the demo. Each request of this site goes to the network first (a page that
// changed on the server is taken at once, and refreshes the kept copy) and falls back to the
// kept copy when the network cannot answer.
"use strict";

const cacheName = "taedquen-page";
const pageFiles = ["./", "index.html", "page.js", "music.js", "user_files.js", "flights.js",
                   "audio_worklet.js", "taedquen.js", "taedquen.wasm", "taedquen.data",
                   "manifest.webmanifest", "taedquen.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(pageFiles.map((file) => new Request(file, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(fetch(request)
    .then((response) => {
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(cacheName).then((cache) => cache.put(request, copy)));
      }
      return response;
    })
    // The page's address may carry a query (?speed=max): the kept page is the same file.
    .catch(() => caches.match(request, { ignoreSearch: true })
      .then((kept) => kept ?? Response.error())));
});
