// The page around the demo: start overlay, the user's files, the canvas's placement, the
// buttons and the audio graph. The demo itself runs in taedquen.js / taedquen.wasm, which
// calls Module.page.* below.
"use strict";

// Browsers require a gesture before sound plays, so the audio graph opens at the start.
const prebufferSeconds = 0.15;
const defaultCardRateHz = 8000;

const $ = (id) => document.getElementById(id);
const canvas = $("screen");
const stage = $("stage");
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
  focused: false,  // whether the picture has the keyboard
  notes: [],     // the host's notes on the run (a file the demo will read wrongly ...)
  audio: { contextRateHz: 0, framesPlayed: 0, nonSilentFrames: 0, peak: 0, gaps: 0,
           samplesReceived: 0 },
};
window.taedquen = state;

function setStatus(text, waiting = false) {
  $("status").textContent = text;
  $("status").classList.toggle("waiting", waiting);
}

// ---- The picture: the native image on the canvas, shown at 4:3 -----------------------
// The largest whole multiple of the picture's width that fits (in device pixels), its
// height at 4:3; the largest 4:3 area when not even one multiple fits.
function placeCanvas() {
  const ratio = Math.max(1, window.devicePixelRatio || 1);
  const outW = Math.floor(stage.clientWidth * ratio);
  const outH = Math.floor(stage.clientHeight * ratio);
  const w = canvas.width;
  let width = Math.floor(Math.min(outW / w, (outH * 4) / 3 / w)) * w;
  if (width < w) {
    width = Math.min(outW, Math.floor((outH * 4) / 3));
  }
  const height = Math.round((width * 3) / 4);
  canvas.style.width = width / ratio + "px";
  canvas.style.height = height / ratio + "px";
  canvas.style.left = Math.floor((outW - width) / 2) / ratio + "px";
  canvas.style.top = Math.floor((outH - height) / 2) / ratio + "px";
}
window.addEventListener("resize", placeCanvas);
document.addEventListener("fullscreenchange", () => {
  placeCanvas();
  canvas.focus();
});

let picture = null;  // reused while the mode stays
function present(rgba, width, height, frame, machineMs) {
  state.frame = frame >= 0 ? frame : null;
  state.machineMs = machineMs;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    placeCanvas();
  }
  if (!picture || picture.width !== width || picture.height !== height) {
    picture = new ImageData(width, height);
  }
  picture.data.set(rgba);
  context2d.putImageData(picture, 0, 0);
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
  open(rateHz) {
    if (this.context) {
      this.context.close();
    }
    this.rateHz = rateHz;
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
        processorOptions: { prebufferFrames: Math.round(rateHz * prebufferSeconds) },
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
      this.open(rounded);
    }
    const floats = new Float32Array(bytes.length);
    for (let i = 0; i < bytes.length; i++) {
      floats[i] = (bytes[i] - 128) / 128;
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

// ---- The user's own files -----------------------------------------------------------
const picked = new Map();  // DOS path -> File (a later file for the same place wins)
const refused = [];

function targetOf(name) {
  return Module.ccall("taedquen_user_file_target", "string", ["string"], [name]);
}

function addFiles(files) {
  for (const file of files) {
    const target = targetOf(file.name);
    if (target) {
      picked.set(target, file);
    } else {
      refused.push(file.name);
    }
  }
  const list = $("files");
  list.replaceChildren();
  for (const [target, file] of picked) {
    const item = document.createElement("li");
    item.textContent = `${file.name} → ${target}`;
    list.append(item);
  }
  for (const name of refused) {
    const item = document.createElement("li");
    item.className = "refused";
    item.textContent = `${name}: not a file the demo reads`;
    list.append(item);
  }
}

async function placeFiles() {
  for (const file of picked.values()) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const pointer = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, pointer);
    const result = Module.ccall("taedquen_place_user_file", "number",
                                ["string", "number", "number"],
                                [file.name, pointer, bytes.length]);
    Module._free(pointer);
    if (result !== 0) {
      throw new Error(`cannot place ${file.name}`);
    }
  }
}

$("picker").addEventListener("change", (event) => addFiles(event.target.files));
document.addEventListener("dragover", (event) => {
  if (state.phase === "ready") {
    event.preventDefault();
    $("overlay").classList.add("dropping");
  }
});
document.addEventListener("dragleave", () => $("overlay").classList.remove("dropping"));
document.addEventListener("drop", (event) => {
  $("overlay").classList.remove("dropping");
  if (state.phase === "ready") {
    event.preventDefault();
    addFiles(event.dataTransfer.files);
  }
});

// ---- The run: start, its end, Start again --------------------------------------------
async function start() {
  if (state.phase !== "ready") {
    return;
  }
  state.phase = "running";
  const opened = audio.open(defaultCardRateHz);
  $("overlay").style.display = "none";
  try {
    await placeFiles();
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
  $("again").hidden = true;
  showRunControls(true);
  canvas.focus();
  setStatus("Running");
  Module.ccall("taedquen_run", "number", ["string"], [location.search], { async: true });
}

function programEnded(status) {
  state.phase = "ended";
  state.exitStatus = status;
  state.runMode = "normal";
  audio.setActive(false);
  showRunControls(false);
  $("again").hidden = false;
  setStatus(`The demo ended (status ${status})`);
  showFocus();
}

function refuse(message) {
  state.phase = "refused";
  state.message = message;
  $("overlay").style.display = "";
  $("start").disabled = true;
  $("start").textContent = "The demo cannot start";
  $("refusal").textContent = message;
  $("refusal").hidden = false;
  showRunControls(false);
  setStatus(message);
}

$("start").addEventListener("click", start);
$("overlay").addEventListener("click", (event) => {
  if (event.target === $("overlay")) {
    start();
  }
});
document.addEventListener("keydown", (event) => {
  if (state.phase === "ready" && document.activeElement !== $("picker")) {
    event.preventDefault();
    start();
  }
});
$("again").addEventListener("click", () => {
  if (state.phase === "ended") {
    runDemo();
  }
});

// ---- The emulator's controls: pause, fast-forward, the speed steps ------------------
// The machine applies them at its next service point, by the window's rules; what they
// changed comes back through runState. Also for other controls of the page (a gamepad's
// buttons): window.taedquenControls.use("pause").
const runControls = { pause: 0, fastForward: 1, slower: 2, faster: 3 };

function useRunControl(name) {
  if (state.phase === "running" && name in runControls) {
    Module.ccall("taedquen_run_control", null, ["number"], [runControls[name]]);
  }
}
window.taedquenControls = { use: useRunControl };

function showRunControls(enabled) {
  for (const id of ["pause", "fast", "slower", "faster"]) {
    $(id).disabled = !enabled;
  }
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

// Called by the demo whenever its mode, speed or wait changes; text is the window title's.
function runState({ mode, framesPerSecond, wait, text }) {
  state.runMode = mode;
  state.framesPerSecond = framesPerSecond;
  state.wait = wait;
  $("pause").setAttribute("aria-pressed", String(mode === "paused"));
  $("fast").setAttribute("aria-pressed", String(mode === "fastForward"));
  $("speed").textContent = framesPerSecond > 0 ? `${Math.round(framesPerSecond * 10) / 10} fps`
                                               : "max speed";
  if (state.phase === "running") {
    setStatus(text, wait !== "none");
  }
}

// ---- The keyboard's focus: the demo's keys reach it only while the picture has it ----
function showFocus() {
  state.focused = document.activeElement === canvas;
  const lost = state.phase === "running" && !state.focused;
  $("focus-hint").hidden = !lost;
  canvas.classList.toggle("unfocused", lost);
}
canvas.addEventListener("focus", showFocus);
canvas.addEventListener("blur", showFocus);
canvas.addEventListener("pointerdown", () => canvas.focus());
$("focus-hint").addEventListener("click", () => canvas.focus());

// ---- Buttons -------------------------------------------------------------------------
$("fullscreen").addEventListener("click", () => {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    stage.requestFullscreen();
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

// ---- The module ---------------------------------------------------------------------
const yieldChannel = new MessageChannel();
let resumeDemo = null;
yieldChannel.port1.onmessage = () => resumeDemo?.();

var Module = {
  print: (line) => console.log(line),
  printErr: (line) => console.warn(line),
  onRuntimeInitialized() {
    // A query that cannot run is refused at once, not after the click.
    const error = Module.ccall("taedquen_query_error", "string", ["string"], [location.search]);
    if (error) {
      refuse(error);
      return;
    }
    state.phase = "ready";
    $("start").disabled = false;
    $("start").textContent = "Click or press a key to start";
    setStatus("Ready");
  },
  onAbort(what) {
    refuse(`The demo stopped: ${what}`);
  },
  page: {
    // A real sleep on a timer; a bare yield by a message round trip, which the browser
    // does not stretch to 4 ms as it does nested zero timers.
    pause(delayMs) {
      if (delayMs >= 1) {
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
    note(text) {
      state.notes.push(text);
      console.warn(`taedquen: ${text}`);
      const item = document.createElement("li");
      item.textContent = text;
      $("notes").append(item);
      $("notes").hidden = false;
    },
    runState,
    programEnded,
  },
};
placeCanvas();
