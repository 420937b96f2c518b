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
  const rect = { left: `${x / ratio}px`, top: `${y / ratio}px`, width: `${width / ratio}px`,
                 height: `${height / ratio}px` };
  Object.assign(canvas.style, rect);
  Object.assign($("screen-ring").style, rect);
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
// Tells the page's other scripts (touch.js) that the phase or the run's state (the demo's
// wait, the controls that show) has changed.
function stateChanged() {
  dispatchEvent(new Event("taedquen-state"));
}

async function start() {
  if (state.phase !== "ready") {
    return;
  }
  state.phase = "running";
  stateChanged();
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
  stateChanged();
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
  stateChanged();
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
  stateChanged();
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
  const padStarts = pad ? moduleCall.controls().padStarts : "";
  $("start").textContent = (touch ? "Tap to start" : "Click or press Enter to start") +
                           (pad ? `, or press the ${padStarts} on the gamepad` : "");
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
  stateChanged();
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

// ---- What the launcher refuses ----------------------------------------------------------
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

// ---- The module ---------------------------------------------------------------------
const yieldChannel = new MessageChannel();
let resumeDemo = null;
yieldChannel.port1.onmessage = () => resumeDemo?.();
// The end of the demo's sleep, which input brings early (Module.page.wake).
let wakeDemo = null;
// Whether the display's next refresh presents the module's latest picture.
let pictureWanted = false;
function presentAtRefresh() {
  pictureWanted = false;
  moduleCall.present();
}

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
    stateChanged();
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
        return new Promise((resolve) => {
          // Timers take whole milliseconds, and would cut the rest off.
          const timer = setTimeout(() => Module.page.wake(), Math.ceil(delayMs));
          wakeDemo = () => {
            clearTimeout(timer);
            resolve();
          };
        });
      }
      return new Promise((resolve) => {
        resumeDemo = resolve;
        yieldChannel.port2.postMessage(0);
      });
    },
    // Input has come: the demo's sleep ends now (its machine takes the input at once).
    wake() {
      const wake = wakeDemo;
      wakeDemo = null;
      wake?.();
    },
    // The module has a picture the canvas does not show: at the display's next refresh,
    // whichever picture it holds then, so that each refresh shows the newest.
    wantPicture() {
      if (!pictureWanted) {
        pictureWanted = true;
        requestAnimationFrame(presentAtRefresh);
      }
    },
    present,
    audio,
    refuse,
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
