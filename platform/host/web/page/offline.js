// The page for visits without the network: its service worker (sw.js) registered, and what it
// kept told on window.taedquen.offline.
"use strict";

// The page's files kept for visits without the network (browsers give service workers only
// to secure pages: https, or 127.0.0.1 and localhost). Should the worker fail to keep every
// file, the page runs from the network alone, and says so on the console, naming the file.
const watchedWorkers = new WeakSet();
function watchKeeping(registration, worker) {
  if (!worker || watchedWorkers.has(worker)) {
    return;
  }
  watchedWorkers.add(worker);
  worker.addEventListener("statechange", () => {
    if (worker.state === "activated") {
      state.offline = "kept";
    } else if (worker.state === "redundant" && !registration.active) {
      state.offline = "not kept";
    }
  });
}
if ("serviceWorker" in navigator && window.isSecureContext) {
  navigator.serviceWorker.addEventListener("message", (event) => {
    if (event.data?.notKept) {
      console.warn("taedquen: the page's files are not kept for visits without the network: " +
                   event.data.notKept);
    }
  });
  navigator.serviceWorker.register("sw.js").then((registration) => {
    if (registration.active) {
      state.offline = "kept";
    }
    watchKeeping(registration, registration.installing);
    registration.addEventListener("updatefound", () =>
      watchKeeping(registration, registration.installing));
  }).catch((error) => {
    state.offline = "not kept";
    console.warn(`taedquen: ${error}`);
  });
}
