// Flights to keep and share, and the page's video. The demo records every key it takes, as
// --record-keys does; "Download flight" saves them so far as a .keys file, ending where the
// picture on the canvas is, so that `taedquen --keys @FILE` replays it to that picture. A
// .keys file picked or dropped on the overlay, or named in the query (?keys=@flights/a.keys,
// on this page's own site), is replayed: the frame loop takes its keys in the same frames,
// and at its end the machine pauses on the flight's last picture. One named in the query
// that cannot be had (not there, its answer cut short or stalled) is said on the overlay,
// and the demo runs without it. "Record video" saves the
// canvas and the sound as a WebM file (the browser's MediaRecorder).
"use strict";

let pickedFlight = null;  // { name, text } of a .keys file picked or dropped
let flightRead = Promise.resolve();  // the reading of the last one picked

// A flight the launcher would refuse is said so at once and not replayed (the one picked
// before it, if any, neither).
function chooseFlight(file) {
  flightRead = flightRead.then(async () => {
    let text = "";
    let error;
    try {
      text = new TextDecoder().decode(await fileBytes(file));
      error = queryError(`?keys=${encodeURIComponent(text)}`);
    } catch (failure) {
      error = failure.message;
    }
    pickedFlight = error ? null : { name: file.name, text };
    showFlight(file.name, text, error);
  });
  return flightRead;
}

// Beside the list of the visitor's files, which that list's updates leave alone.
function showFlight(name, text, error) {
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
    const keys = text.split(/[\n,]/).filter((e) => /^\s*[ft]\d+:/.test(e)).length;
    item.textContent = `${name} → the flight replayed (${keys} entries)`;
  }
  list.replaceChildren(item);
  state.flight = pickedFlight?.name ?? null;
  state.flightRefused = error;
}

// The query as the demo's launcher takes it: a key file named by @URL fetched from this
// site and given as the script itself (left out when it cannot be had), and the picked
// flight added.
async function runQuery() {
  await flightRead;
  const parts = [];
  for (const part of location.search.replace(/^\?/, "").split("&").filter(Boolean)) {
    const [name, ...rest] = part.split("=");
    const value = decodeURIComponent(rest.join("="));
    if (name === "keys" && value.startsWith("@")) {
      const text = await namedFlight(value.slice(1));
      if (text !== null) {
        parts.push(`keys=${encodeURIComponent(text)}`);
      }
    } else {
      parts.push(part);
    }
  }
  if (pickedFlight) {
    parts.push(`keys=${encodeURIComponent(pickedFlight.text)}`);
  }
  return parts.length > 0 ? `?${parts.join("&")}` : "";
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
  // Called directly, not through ccall, which would take the demo's sleep for this call's.
  const text = UTF8ToString(Module._taedquen_flight());
  download(new Blob([text], { type: "text/plain" }),
           `taedquen-flight-${String(++flightNumber).padStart(4, "0")}.keys`);
  canvas.focus();
});

// ---- The video: the canvas and the sound, as WebM --------------------------------------
const video = { recorder: null, number: 0, startedMs: 0 };

// A WebM file's elements: an ID (its length marker kept) and a size (all ones: unknown),
// each a variable-length integer.
function ebmlNumber(bytes, at, keepMarker) {
  const first = bytes[at];
  let length = 1;
  while (length <= 8 && (first & (0x100 >> length)) === 0) {
    length++;
  }
  if (length > 8 || at + length > bytes.length) {
    return null;
  }
  let value = keepMarker ? first : first & (0xff >> length);
  let allOnes = value === 0xff >> length;
  for (let i = 1; i < length; i++) {
    value = value * 256 + bytes[at + i];
    allOnes &&= bytes[at + i] === 0xff;
  }
  return { value, length, unknown: !keepMarker && allOnes };
}

function ebmlElement(bytes, at) {
  const id = ebmlNumber(bytes, at, true);
  const size = id && ebmlNumber(bytes, at + id.length, false);
  if (!size) {
    return null;
  }
  const dataAt = at + id.length + size.length;
  return { id: id.value, at, dataAt, end: size.unknown ? bytes.length : dataAt + size.value,
           unknownSize: size.unknown };
}

// The first child of parent with the given ID, or null.
function ebmlChild(bytes, parent, id) {
  for (let at = parent.dataAt; at < parent.end;) {
    const element = ebmlElement(bytes, at);
    if (!element || element.id === id) {
      return element;
    }
    if (element.unknownSize) {
      return null;
    }
    at = element.end;
  }
  return null;
}

// A size as an 8-byte variable-length integer.
function ebmlSize(value) {
  const bytes = new Uint8Array(8);
  bytes[0] = 0x01;
  for (let i = 7, rest = value; i > 0; i--, rest = Math.floor(rest / 256)) {
    bytes[i] = rest % 256;
  }
  return bytes;
}

// MediaRecorder writes WebM as a live stream, without the segment's duration, so players
// and ffprobe cannot tell how long it is: the file with its Info's Duration written
// (durationMs long), or as it was when its layout is not the one expected.
function withDuration(bytes, durationMs) {
  const header = ebmlElement(bytes, 0);
  const segment = header?.id === 0x1a45dfa3 ? ebmlElement(bytes, header.end) : null;
  const info = segment?.id === 0x18538067 ? ebmlChild(bytes, segment, 0x1549a966) : null;
  // A seek head's positions would point past the grown Info.
  if (!info || info.end > bytes.length || ebmlChild(bytes, segment, 0x114d9b74)) {
    return bytes;
  }
  const scale = ebmlChild(bytes, info, 0x2ad7b1);
  let nsPerTick = 1e6;
  if (scale) {
    nsPerTick = 0;
    for (let i = scale.dataAt; i < scale.end; i++) {
      nsPerTick = nsPerTick * 256 + bytes[i];
    }
  }
  const ticks = (durationMs * 1e6) / nsPerTick;
  const found = ebmlChild(bytes, info, 0x4489);
  if (found && (found.end - found.dataAt === 4 || found.end - found.dataAt === 8)) {
    const view = new DataView(bytes.buffer, bytes.byteOffset + found.dataAt);
    if (found.end - found.dataAt === 4) view.setFloat32(0, ticks);
    else view.setFloat64(0, ticks);
    return bytes;
  }
  const duration = new Uint8Array(11);
  duration.set([0x44, 0x89, 0x88]);
  new DataView(duration.buffer).setFloat64(3, ticks);
  const infoId = bytes.subarray(info.at, info.at + 4);
  const infoSize = ebmlSize(info.end - info.dataAt + duration.length);
  const grownBy = infoId.length + infoSize.length + duration.length - (info.dataAt - info.at);
  const segmentId = bytes.subarray(segment.at, segment.at + 4);
  const segmentSize = segment.unknownSize
    ? bytes.subarray(segment.at + 4, segment.dataAt)
    : ebmlSize(segment.end - segment.dataAt + grownBy);
  const parts = [bytes.subarray(0, segment.at), segmentId, segmentSize,
                 bytes.subarray(segment.dataAt, info.at), infoId, infoSize,
                 bytes.subarray(info.dataAt, info.end), duration, bytes.subarray(info.end)];
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

function recordVideo() {
  if (video.recorder) {
    video.recorder.stop();
    return;
  }
  const stream = canvas.captureStream(60);
  const sound = audio.stream();
  for (const track of sound ? sound.getAudioTracks() : []) {
    stream.addTrack(track);
  }
  const type = ["video/webm;codecs=vp9,opus", "video/webm;codecs=vp8,opus", "video/webm"]
    .find((t) => MediaRecorder.isTypeSupported(t));
  const chunks = [];
  video.recorder = new MediaRecorder(stream, { mimeType: type });
  video.recorder.ondataavailable = (event) => chunks.push(event.data);
  video.recorder.onstop = async () => {
    const durationMs = performance.now() - video.startedMs;
    video.recorder = null;
    $("video").setAttribute("aria-pressed", "false");
    $("video").textContent = "Record video";
    state.recording = false;
    const bytes = new Uint8Array(await new Blob(chunks).arrayBuffer());
    download(new Blob([withDuration(bytes, durationMs)], { type: "video/webm" }),
             `taedquen-${String(++video.number).padStart(4, "0")}.webm`);
  };
  video.recorder.start(1000);
  video.startedMs = performance.now();
  state.recording = true;
  $("video").setAttribute("aria-pressed", "true");
  $("video").textContent = "Stop video";
}

$("video").addEventListener("click", () => {
  recordVideo();
  canvas.focus();
});
