// Flights to keep and share, and the page's video. The demo records every key it takes, as
// --record-keys does; "Download flight" saves them so far as a .keys file, ending where the
// picture on the canvas is, so that `taedquen --keys @FILE` replays it to that picture. A
// .keys file picked or dropped on the overlay, or named in the query (?keys=@flights/a.keys,
// on this page's own site), is replayed: the frame loop takes its keys in the same frames,
// and at its end the machine pauses on the flight's last picture. "Record video" saves the
// canvas and the sound as a WebM file (the browser's MediaRecorder).
"use strict";

let pickedFlight = null;  // { name, text } of a .keys file picked or dropped

async function chooseFlight(file) {
  pickedFlight = { name: file.name, text: await file.text() };
  showFlight();
}

function showFlight() {
  let item = $("flight-file");
  if (!item) {
    item = document.createElement("li");
    item.id = "flight-file";
    $("files").append(item);
  }
  const keys = pickedFlight.text.split(/[\n,]/).filter((e) => /^\s*[ft]\d+:/.test(e)).length;
  item.textContent = `${pickedFlight.name} → the flight replayed (${keys} entries)`;
  state.flight = pickedFlight.name;
}

// The query as the demo's launcher takes it: a key file named by @URL fetched from this
// site and given as the script itself, and the picked flight added. Throws with the reason
// when a flight cannot be had.
async function runQuery() {
  const parts = [];
  for (const part of location.search.replace(/^\?/, "").split("&").filter(Boolean)) {
    const [name, ...rest] = part.split("=");
    const value = decodeURIComponent(rest.join("="));
    if (name === "keys" && value.startsWith("@")) {
      parts.push(`keys=${encodeURIComponent(await fetchedFlight(value.slice(1)))}`);
    } else {
      parts.push(part);
    }
  }
  if (pickedFlight) {
    parts.push(`keys=${encodeURIComponent(pickedFlight.text)}`);
  }
  return parts.length > 0 ? `?${parts.join("&")}` : "";
}

async function fetchedFlight(address) {
  const url = new URL(address, location.href);
  if (url.origin !== location.origin) {
    throw new Error(`keys @${address}: a flight comes from this page's own site`);
  }
  let response;
  try {
    response = await fetch(url);
  } catch (error) {
    throw new Error(`keys @${address}: cannot fetch it (${error.message})`);
  }
  if (!response.ok) {
    throw new Error(`keys @${address}: ${response.status} ${response.statusText}`);
  }
  return response.text();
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
const video = { recorder: null, chunks: [], number: 0 };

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
  video.chunks = [];
  video.recorder = new MediaRecorder(stream, { mimeType: type });
  video.recorder.ondataavailable = (event) => video.chunks.push(event.data);
  video.recorder.onstop = () => {
    download(new Blob(video.chunks, { type: "video/webm" }),
             `taedquen-${String(++video.number).padStart(4, "0")}.webm`);
    video.recorder = null;
    $("video").setAttribute("aria-pressed", "false");
    $("video").textContent = "Record video";
    state.recording = false;
  };
  video.recorder.start(1000);
  state.recording = true;
  $("video").setAttribute("aria-pressed", "true");
  $("video").textContent = "Stop video";
}

$("video").addEventListener("click", () => {
  recordVideo();
  canvas.focus();
});
