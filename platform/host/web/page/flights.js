// Flights to keep and share, and the page's video. The demo records every key it takes, as
// --record-keys does; "Download flight" saves them so far as a .keys file, ending where the
// picture on the canvas is, so that `taedquen --keys @FILE` replays it to that picture. A
// .keys file picked or dropped on the overlay, or named in the query (?keys=@flights/a.keys,
// on this page's own site), is replayed: the frame loop takes its keys in the same frames,
// the other keys come at the points where they were typed, and at its end the machine
// pauses on the flight's last picture. One named in the query that cannot be had (not
// there, its answer cut short or stalled) is said on the overlay, and the demo runs without
// it. "Record video" saves the
// canvas and the sound as a WebM file (the browser's MediaRecorder).
"use strict";

let pickedFlight = null;  // the name of the .keys file picked or dropped (the module has it)
let flightRead = Promise.resolve();  // the reading of the last one picked

// A flight the launcher would refuse is said so at once and not replayed (the one picked
// before it, if any, neither).
function chooseFlight(file) {
  flightRead = flightRead.then(async () => {
    let text = "";
    let entries = 0;
    let error;
    try {
      text = new TextDecoder().decode(await fileBytes(file));
      entries = moduleCall.pickFlight(text);
    } catch (failure) {
      error = failure.message;
      moduleCall.dropPickedFlight();
    }
    pickedFlight = error ? null : file.name;
    showFlight(file.name, entries, error);
  });
  return flightRead;
}

// Beside the list of the visitor's files, which that list's updates leave alone.
function showFlight(name, entries, error) {
  let list = $("flights");
  if (!list) {
    list = document.createElement("ul");
    list.id = "flights";
    $("files").after(list);
  }
  const item = document.createElement("li");
  if (error) {
    item.textContent = `${name}: refused, no flight is replayed: ${error}`;
    item.style.color = "#e77";
  } else {
    item.textContent = `${name} → the flight replayed (${entries} entries)`;
  }
  list.replaceChildren(item);
  state.flight = pickedFlight;
  state.flightRefused = error;
}

// The query, once the flights it names (keys=@URL, which the module picks out) have been
// fetched from this site and handed to the module, which replays each in its place (one that
// cannot be had is left out) and the picked flight after them.
async function runQuery() {
  await flightRead;
  const query = location.search;
  for (const address of moduleCall.queryFlights(query)) {
    const text = await namedFlight(address);
    if (text !== null) {
      moduleCall.flightFetched(address, text);
    }
  }
  return query;
}

// The flights the query names, each fetched once (the page's check of the query at its
// load fetches them): address -> a promise of its text, or of null when it cannot be had,
// which the overlay says.
const namedFlights = new Map();
function namedFlight(address) {
  if (!namedFlights.has(address)) {
    namedFlights.set(address, fetchedFlight(address).catch((error) => {
      $("refusal").textContent = `${error.message}; the demo runs without it`;
      $("refusal").hidden = false;
      return null;
    }));
  }
  return namedFlights.get(address);
}

// Throws naming the flight and what happened: not on this site, no answer, an HTTP error,
// the answer cut short or stalled.
async function fetchedFlight(address) {
  const url = new URL(address, location.href);
  if (url.origin !== location.origin) {
    throw new Error(`keys @${address}: a flight comes from this page's own site`);
  }
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), stallLimitMs);
  let response;
  try {
    response = await fetch(url, { signal: abort.signal });
  } catch (error) {
    const why = abort.signal.aborted ? `no answer within ${stallLimitMs / 1000} s`
                                     : `cannot fetch it (${error.message})`;
    throw new Error(`keys @${address}: ${why}`);
  } finally {
    clearTimeout(timer);
  }
  if (!response.ok) {
    response.body?.cancel().catch(() => {});
    throw new Error(`keys @${address}: ${response.status} ${response.statusText}`);
  }
  // The length the server gave is the body's only when it came uncompressed.
  const expected = response.headers.has("Content-Encoding")
    ? 0 : Number(response.headers.get("Content-Length")) || 0;
  try {
    const bytes = response.body ? await wholeStream(response.body, "the answer", expected)
                                : new Uint8Array();
    return new TextDecoder().decode(bytes);
  } catch (error) {
    throw new Error(`keys @${address}: ${error.message}`);
  }
}

let flightNumber = 0;
function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

$("flight").addEventListener("click", () => {
  const text = moduleCall.flight();
  download(new Blob([text], { type: "text/plain" }),
           `taedquen-flight-${String(++flightNumber).padStart(4, "0")}.keys`);
  canvas.focus();
});
