// The page around the demo: start overlay, the user's files, the canvas's placement, the
// buttons and the audio graph. The demo itself runs in taedquen.js / taedquen.wasm, which
// calls Module.page.* below.
"use strict";

// How many of the card's first samples the page keeps for its tests (state.audio.firstSamples).
const firstSamplesKept = 32768;

const $ = (id) => document.getElementById(id);
const canvas = $("screen");
// Read back by the screenshot button (and tests): kept in memory, not on the GPU.
const context2d = canvas.getContext("2d", { alpha: false, willReadFrequently: true });

// What the page shows to people and, through window.taedquen, to its tests.
const state = {
  phase: "loading",  // loading, ready, running, ended, refused
  runs: 0,           // runs started (Start again adds one)
  exitStatus: null,
  message: "",
  presents: 0,
  frame: null,       // the frame whose picture the canvas shows (in the frame loop)
  machineMs: 0,      // the machine time of that picture
  runMode: "normal",  // normal, paused, fastForward
  framesPerSecond: 70,  // the machine's speed; 0: no limit
  wait: "none",  // what the demo waits for: none, key, line, yesNo, hold
  controlsShown: [],  // the on-screen controls that show while it waits so, by name
  waitsBegun: 0,  // the waits for the user begun so far (each title screen's key wait is one)
  focused: false,  // whether the picture has the keyboard
  notes: [],     // the host's notes on the run (a file the demo will read wrongly ...)
  said: [],      // the demo's texts given to screen readers, the latest 200
  hint: "",      // the line for the visitor under the picture
  offline: null,  // the page's files kept for visits without the network: "kept", "not kept"
  audio: { contextRateHz: 0, framesPlayed: 0, nonSilentFrames: 0, peak: 0, gaps: 0,
           samplesReceived: 0,
           firstSamples: [] },  // the card's first bytes given to the graph, as they came
};
window.taedquen = state;

function setStatus(text, waiting = false) {
  $("status").textContent = text;
  $("status").classList.toggle("waiting", waiting);
}

// ---- The picture: the native image on the canvas, shown at 4:3 -----------------------
// Where the picture goes in its space is the module's to say, by the window's rule (in
// device pixels); until the module has loaded, the canvas is not shown, so that nothing
// moves once it is placed. The browser scales it sharp (image-rendering: pixelated).
let moduleLoaded = false;
function placeCanvas() {
  if (!moduleLoaded) {
    return;
  }
  const space = $("picture");
  const ratio = window.devicePixelRatio || 1;
  const { x, y, width, height } = moduleCall.pictureRect(
    canvas.width, Math.round(space.clientWidth * ratio), Math.round(space.clientHeight * ratio));
  Object.assign(canvas.style, { left: `${x / ratio}px`, top: `${y / ratio}px`,
                                width: `${width / ratio}px`, height: `${height / ratio}px` });
  canvas.classList.add("placed");
}
// The space changes with the window, the device's pixel ratio (a zoom), fullscreen, the
// on-screen controls' room and the notes under the picture.
window.addEventListener("resize", placeCanvas);
new ResizeObserver(placeCanvas).observe($("picture"));
document.addEventListener("fullscreenchange", () => {
  const full = document.fullscreenElement !== null;
  $("fullscreen").textContent = full ? "Leave fullscreen" : "Fullscreen";
  $("fullscreen").setAttribute("aria-pressed", String(full));
  if (state.phase === "running") {
    canvas.focus();
  }
});

// rgba: the picture's RGBA bytes where the demo keeps them (a view, not a copy).
function present(rgba, width, height, frame, machineMs) {
  state.frame = frame >= 0 ? frame : null;
  state.machineMs = machineMs;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    placeCanvas();
  }
  context2d.putImageData(new ImageData(rgba, width, height), 0, 0);
  state.presents++;
}

// ---- Sound: the card's samples at its own rate, resampled by the audio graph ---------
const audio = {
  context: null,
  node: null,
  rateHz: 0,
  waiting: [],  // messages for a node still being made
  active: false,
  gapsTaken: 0,

  // In the start gesture: the context must be made or resumed inside it.
  // Browsers require a gesture before sound plays, so the audio graph opens at the start, at
  // the rate and with the prebuffer the module says.
  open({ rateHz, prebufferMs }) {
    if (this.context) {
      this.context.close();
    }
    this.rateHz = rateHz;
    this.prebufferMs = prebufferMs;
    this.node = null;
    const context = new AudioContext({ sampleRate: rateHz });
    this.context = context;
    state.audio.contextRateHz = context.sampleRate;
    context.resume();
    return context.audioWorklet.addModule("audio_worklet.js").then(() => {
      if (this.context !== context) {
        return;
      }
      this.node = new AudioWorkletNode(context, "card-stream", {
        outputChannelCount: [1],
        processorOptions: { prebufferFrames: Math.round(rateHz * prebufferMs / 1000) },
      });
      this.node.port.onmessage = (event) => this.heard(event.data);
      this.node.connect(context.destination);
      this.post({ active: this.active });
      for (const [message, transfer] of this.waiting) {
        this.node.port.postMessage(message, transfer);
      }
      this.waiting = [];
    });
  },

  post(message, transfer = []) {
    if (this.node) {
      this.node.port.postMessage(message, transfer);
    } else {
      this.waiting.push([message, transfer]);
    }
  },

  heard(stats) {
    const a = state.audio;
    a.framesPlayed += stats.framesPlayed;
    a.nonSilentFrames += stats.nonSilentFrames;
    a.peak = Math.max(a.peak, stats.peak);
    a.gaps += stats.gaps;
  },

  // Called by the demo: 8-bit unsigned samples at rateHz.
  samples(bytes, rateHz) {
    if (!this.context) {
      return;
    }
    const rounded = Math.round(rateHz);
    if (rounded !== this.rateHz) {
      this.open({ rateHz: rounded, prebufferMs: this.prebufferMs });
    }
    const floats = new Float32Array(bytes.length);
    for (let i = 0; i < bytes.length; i++) {
      floats[i] = (bytes[i] - 128) / 128;
    }
    const first = state.audio.firstSamples;
    if (first.length < firstSamplesKept) {
      first.push(...bytes.subarray(0, firstSamplesKept - first.length));
    }
    state.audio.samplesReceived += bytes.length;
    this.post({ samples: floats }, [floats.buffer]);
  },

  setActive(active) {
    this.active = active;
    this.post({ active });
  },

  // Drops what the graph has not played yet (a pause or fast-forward began).
  drop() {
    this.waiting = this.waiting.filter(([message]) => !message.samples);
    this.post({ drop: true });
  },

  takeGaps() {
    const fresh = state.audio.gaps - this.gapsTaken;
    this.gapsTaken = state.audio.gaps;
    return fresh;
  },
};

// ---- The run: start, its end, Start again --------------------------------------------
async function start() {
  if (state.phase !== "ready") {
    return;
  }
  state.phase = "running";
  const opened = audio.open(moduleCall.liveSound());
  $("overlay").hidden = true;
  try {
    await filesSettled;
    await opened;
  } catch (error) {
    refuse(String(error));
    return;
  }
  runDemo();
}

// Runs the demo from its start; its waits give the browser control back, so the call is
// asynchronous and ends when the demo does (programEnded has said so by then).
function runDemo() {
  state.phase = "running";
  state.runs++;
  state.exitStatus = null;
  $("end").hidden = true;
  clearNotes();
  showRunControls(true);
  // In the order of Tab once the overlay has gone (under it, the picture took no focus).
  canvas.tabIndex = 0;
  canvas.focus();
  setStatus("Running");
  runQuery().then(
    (query) => moduleCall.run(query),
    (error) => refuse(error.message));
}

// text: what the end screen says, as the module words it.
function programEnded(status, text) {
  state.phase = "ended";
  state.exitStatus = status;
  state.runMode = "normal";
  audio.setActive(false);
  showRunControls(false);
  showHint("");
  $("end-text").textContent = text;
  $("end").hidden = false;
  setStatus(text);
  $("again").focus();
  showFocus();
}

function refuse(message) {
  state.phase = "refused";
  state.message = message;
  $("overlay").hidden = false;
  $("start").disabled = true;
  $("start").textContent = "The demo cannot start";
  $("refusal").textContent = message;
  $("refusal").hidden = false;
  showRunControls(false);
  setStatus(message);
}

// The start button (a click, a tap, Enter or Space on it), a click beside the card, a pad's
// A (gamepads.js); keys elsewhere on the overlay do what they do on any page.
$("start").addEventListener("click", start);
$("overlay").addEventListener("click", (event) => {
  if (event.target === $("overlay")) {
    start();
  }
});
$("again").addEventListener("click", () => {
  if (state.phase === "ended") {
    runDemo();
  }
});

// What starts: the demo on the overlay, or again after its end.
function startOrAgain() {
  if (state.phase === "ready") {
    start();
  } else if (state.phase === "ended") {
    runDemo();
  }
}

// The start button's words for the device in hand (gamepads.js says when pads come and go).
function showStartWords() {
  if (state.phase !== "ready") {
    return;
  }
  const touch = matchMedia("(pointer: coarse)").matches;
  const pad = [...(navigator.getGamepads?.() ?? [])].some((p) => p?.connected);
  $("start").textContent = (touch ? "Tap to start" : "Click or press Enter to start") +
                           (pad ? ", or press A on the gamepad" : "");
}

// ---- The emulator's controls: pause, fast-forward, the speed steps ------------------
// The module's host actions, by their names there; the machine applies them at its next
// service point, by the window's rules; what they changed comes back through runState. Also
// for other controls of the page: window.taedquenControls.use("pause").
function useRunControl(name) {
  if (state.phase === "running") {
    moduleCall.hostAction(String(name), 1);
  }
}
window.taedquenControls = { use: useRunControl };

function showRunControls(enabled) {
  for (const id of ["pause", "fast", "slower", "faster", "video"]) {
    $(id).disabled = !enabled;
  }
  $("video").disabled ||= !video.supported() || video.session !== null;
  // A flight can be saved while the demo runs, and the whole of it after its end.
  $("flight").disabled = state.runs === 0;
  if (!enabled) {
    $("pause").setAttribute("aria-pressed", "false");
    $("fast").setAttribute("aria-pressed", "false");
  }
}

for (const [id, name] of [["pause", "pause"], ["fast", "fastForward"], ["slower", "slower"],
                          ["faster", "faster"]]) {
  $(id).addEventListener("click", () => {
    useRunControl(name);
    canvas.focus();
  });
}

// Called by the demo whenever its mode, speed or wait changes, in the module's words: text
// is the window title's, speed the speed's, hint a line for the visitor (or "").
function runState({ mode, framesPerSecond, wait, text, speed, hint, controlsShown }) {
  state.runMode = mode;
  state.controlsShown = controlsShown;
  state.framesPerSecond = framesPerSecond;
  if (wait !== state.wait && wait !== "none") state.waitsBegun++;
  state.wait = wait;
  $("pause").setAttribute("aria-pressed", String(mode === "paused"));
  $("fast").setAttribute("aria-pressed", String(mode === "fastForward"));
  $("speed").textContent = speed;
  if (state.phase === "running") {
    setStatus(text, wait !== "none");
    showHint(hint);
  }
}

function showHint(text) {
  state.hint = text;
  $("hint").textContent = text;
  $("hint").hidden = text === "";
}

// ---- The host's notes: once each in a run, under the picture, dismissed at will ----------
// ofPage: a note on the page itself (a gamepad it cannot read), kept from run to run; the
// others are the run's, which a new run gives anew.
function note(text, ofPage = false) {
  if (state.notes.includes(text)) {
    return;
  }
  state.notes.push(text);
  console.warn(`taedquen: ${text}`);
  const item = document.createElement("li");
  item.textContent = text;
  item.dataset.ofPage = String(ofPage);
  $("notes-list").append(item);
  $("notes").hidden = false;
}

function clearNotes() {
  for (const item of [...$("notes-list").children]) {
    if (item.dataset.ofPage !== "true") item.remove();
  }
  state.notes = [...$("notes-list").children].map((item) => item.textContent);
  $("notes").hidden = state.notes.length === 0;
}
$("notes-close").addEventListener("click", () => {
  $("notes").hidden = true;
  if (state.phase === "running") canvas.focus();
});

// ---- The demo's texts for screen readers, as they show (the picture stays the demo's) ----
const saidKept = 40;
function say(text) {
  state.said.push(text);
  if (state.said.length > 200) state.said.shift();
  const line = document.createElement("p");
  line.textContent = text;
  $("said").append(line);
  while ($("said").childElementCount > saidKept) $("said").firstElementChild.remove();
}

// ---- What the page's address sets, on the overlay before the start ----------------------
function showInForce(query) {
  const inForce = moduleCall.queryInForce(query);
  $("in-force").replaceChildren(...inForce.lines.map((line) => {
    const item = document.createElement("li");
    item.textContent = line;
    return item;
  }));
  $("speed").textContent = inForce.speed;
  state.inForce = inForce.lines;
}

// ---- The keyboard's focus: the demo's keys reach it only while the picture has it ----
// With a finger the on-screen keys type, whatever has the focus: said only to a keyboard's
// or a mouse's hand.
let lastPointer = "mouse";
document.addEventListener("pointerdown", (event) => {
  lastPointer = event.pointerType;
}, true);
function showFocus() {
  state.focused = document.activeElement === canvas;
  const lost = state.phase === "running" && !state.focused && lastPointer !== "touch";
  $("focus-hint").hidden = !lost;
  canvas.classList.toggle("unfocused", lost);
}
canvas.addEventListener("focus", showFocus);
canvas.addEventListener("blur", showFocus);
canvas.addEventListener("pointerdown", () => canvas.focus());
$("focus-hint").addEventListener("click", () => canvas.focus());

// ---- Buttons -------------------------------------------------------------------------
// The whole page on the screen, its controls and the way back with it.
$("fullscreen").addEventListener("click", () => {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    document.documentElement.requestFullscreen();
  }
});

// The menu of a narrow or low page: open and closed by its button, closed by Escape, a
// click beside it or a choice in it (the speed's steps leave it open).
function showMenu(open) {
  $("more").classList.toggle("open", open);
  $("menu-toggle").setAttribute("aria-expanded", String(open));
}
$("menu-toggle").addEventListener("click", () => showMenu(!$("more").classList.contains("open")));
$("more").addEventListener("click", (event) => {
  if (event.target.closest("button") && !event.target.closest("#run-controls")) showMenu(false);
});
document.addEventListener("pointerdown", (event) => {
  if (!event.target.closest("#more, #menu-toggle")) showMenu(false);
});
document.addEventListener("keydown", (event) => {
  if (event.key === "Escape" && $("more").classList.contains("open")) {
    showMenu(false);
    $("menu-toggle").focus();
  }
});

let screenshotNumber = 0;
$("shot").addEventListener("click", () => {
  canvas.toBlob((blob) => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = `taedquen-${String(++screenshotNumber).padStart(4, "0")}.png`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }, "image/png");
  canvas.focus();
});

// ---- What the launcher refuses, and what may never come ------------------------------
// Why the launcher would refuse the query, or "".
function queryError(query) {
  try {
    moduleCall.queryInForce(query);
    return "";
  } catch (error) {
    if (error instanceof ModuleRefusal) {
      return error.message;
    }
    throw error;
  }
}

// A file picked or an answer of a server that sends nothing for this long is given up on,
// so that the page never waits for it for good.
const stallLimitMs = 10000;

// The whole of a stream's bytes. Throws saying what happened, what (the answer, reading
// it) first: broke off after so many bytes (of expectedBytes, when known), with the
// browser's reason; or stalled, nothing having come for stallLimitMs (the stream is then
// cancelled).
async function wholeStream(stream, what, expectedBytes = 0) {
  const reader = stream.getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    let timer;
    const stalled = new Promise((resolve) => {
      timer = setTimeout(() => resolve(null), stallLimitMs);
    });
    let step;
    try {
      step = await Promise.race([reader.read(), stalled]);
    } catch (error) {
      const of = expectedBytes > length ? ` of ${expectedBytes}` : "";
      throw new Error(`${what} broke off after ${length}${of} bytes (${error.message || error})`);
    } finally {
      clearTimeout(timer);
    }
    if (step === null) {
      reader.cancel().catch(() => {});
      const after = length > 0 ? ` after ${length} bytes` : "";
      throw new Error(`${what} stalled: nothing came for ${stallLimitMs / 1000} s${after}`);
    }
    if (step.done) {
      break;
    }
    chunks.push(step.value);
    length += step.value.length;
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// The bytes of a file picked or dropped.
function fileBytes(file) {
  return wholeStream(file.stream(), "reading it");
}

// ---- The module ---------------------------------------------------------------------
const yieldChannel = new MessageChannel();
let resumeDemo = null;
yieldChannel.port1.onmessage = () => resumeDemo?.();

var Module = {
  print: (line) => console.log(line),
  printErr: (line) => console.warn(line),
  async onRuntimeInitialized() {
    // Browsers give the sound's audio worklet only to secure pages: elsewhere the start
    // could not open the audio graph.
    if (!window.isSecureContext) {
      refuse("The page needs a secure address, https (or http on 127.0.0.1 or localhost): " +
             "browsers play its sound only there");
      return;
    }
    // A query that cannot run is refused at once, not after the click (a flight it names
    // on this site fetched first).
    let error;
    try {
      error = queryError(await runQuery());
    } catch (failure) {
      error = failure.message;
    }
    if (error) {
      refuse(error);
      return;
    }
    moduleLoaded = true;
    placeCanvas();
    showInForce(await runQuery());
    state.phase = "ready";
    $("start").disabled = false;
    showStartWords();
    $("start").focus();
    setStatus("Ready");
  },
  onAbort(what) {
    refuse(`The demo stopped: ${what}`);
  },
  page: {
    // A real sleep on a timer; a bare yield by a message round trip, which the browser
    // does not stretch to 4 ms as it does nested zero timers. A sleep shorter than the
    // timers' millisecond still takes one: a round trip would spin until the time came.
    pause(delayMs) {
      if (delayMs > 0) {
        // Timers take whole milliseconds, and would cut the rest off.
        return new Promise((resolve) => setTimeout(resolve, Math.ceil(delayMs)));
      }
      return new Promise((resolve) => {
        resumeDemo = resolve;
        yieldChannel.port2.postMessage(0);
      });
    },
    present,
    audio,
    refuse,
    note,
    say,
    runState,
    programEnded,
  },
};

// The module once the page's own files have come and its first picture is painted: the demo
// starts at a gesture anyway, and its megabyte does not hold up what the visitor sees first.
window.addEventListener("load", () => {
  const script = document.createElement("script");
  script.src = "taedquen.js";
  document.body.append(script);
}, { once: true });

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
