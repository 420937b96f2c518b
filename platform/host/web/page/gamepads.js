// The browser's gamepads into the demo: polled through the Gamepad API at every animation
// frame while a pad is connected (the browser says when one comes: a pad plugged in mid-run
// is seen at the next frame), and not at all while none is. Each pad of the standard
// mapping is passed to the module as it stands, which turns its buttons and sticks into the
// demo's keys by the same table as the window's. On the start overlay and after the end,
// the press that the module says starts (A) starts the demo, or again; held on, it reaches
// the demo only once let go.
"use strict";

(() => {
  // What the module takes of a pad: { buttons, axes, byValue (the buttons it takes by how far
  // they are down, the others pressed or not) }.
  let layout = null;
  const padLayout = () => (layout ??= moduleCall.controls().padLayout);
  const state = window.taedquen;
  const passed = new Map();  // pad index -> the values last passed
  const refused = new Set();  // ids of pads without the standard mapping, noted once
  const broken = new Set();  // ids of pads the browser gave broken (no axes, ...), noted once
  const starting = new Map();  // pad index -> whether it pressed what starts, at the last look
  const heldFromStart = new Set();  // pads whose press started the run, until it is let go
  let padsSeen = 0;

  // Throws, saying what is wrong, for an object the browser gives that is not a whole pad.
  function valuesOf(pad) {
    if (!Number.isInteger(pad.index) || pad.index < 0) throw new Error("it has no index");
    if (!Array.isArray(pad.buttons)) throw new Error("it has no buttons array");
    if (!Array.isArray(pad.axes)) throw new Error("it has no axes array");
    const { buttons, axes, byValue } = padLayout();
    const values = new Float32Array(buttons + axes);
    for (let i = 0; i < buttons; i++) {
      const button = pad.buttons[i];
      if (!button) continue;
      values[i] = byValue.includes(i) ? button.value : button.pressed ? 1 : 0;
    }
    for (let i = 0; i < axes; i++) values[buttons + i] = pad.axes[i] ?? 0;
    return values;
  }

  function same(a, b) {
    return a && b && a.every((value, i) => value === b[i]);
  }

  function pass(index, values) {
    moduleCall.gamepad(index, values);
    passed.set(index, values);
  }

  // Whether the pad's press of what starts begins now; a start out of the run is made.
  function started(index, values) {
    const starts = moduleCall.gamepadStarts(values) === 1;
    const begins = starts && !starting.get(index);
    starting.set(index, starts);
    if (begins && state.phase !== "running") {
      heldFromStart.add(index);
      startOrAgain();
    }
    return starts;
  }

  function noteBroken(pad, error) {
    let id = "";
    try {
      id = String(pad.id);
    } catch {}
    if (!broken.has(id)) {
      broken.add(id);
      Module.page.note(`The gamepad "${id}" cannot be read (${error.message || error}): ` +
                       "skipped; the other pads are read.", true);
    }
  }

  // The values of a connected pad of the standard mapping; null for any other.
  function readPad(pad) {
    if (!pad || !pad.connected) return null;
    if (pad.mapping !== "standard") {
      if (!refused.has(pad.id)) {
        refused.add(pad.id);
        Module.page.note(`The gamepad "${pad.id}" has no standard mapping in this ` +
                         "browser, so its buttons are not known: not used.", true);
      }
      return null;
    }
    return valuesOf(pad);
  }

  // Whether any pad the browser gives is connected (one that cannot say is taken as one).
  function anyConnected(pads) {
    return [...pads].some((pad) => {
      try {
        return pad?.connected === true;
      } catch {
        return true;
      }
    });
  }

  let frame = 0;  // the animation frame asked for, while the pads are polled
  function poll() {
    // Asked for first: a pad that throws below leaves the polling going.
    frame = requestAnimationFrame(poll);
    const all = navigator.getGamepads?.() ?? [];
    if (!anyConnected(all)) {
      cancelAnimationFrame(frame);
      frame = 0;
    }
    const looking = ["ready", "running", "ended"].includes(state.phase);
    const pads = looking ? all : [];
    const seen = new Set();
    for (const pad of pads) {
      let values;
      try {
        values = readPad(pad);
      } catch (error) {
        noteBroken(pad, error);
        continue;
      }
      if (!values) continue;
      seen.add(pad.index);
      const starts = started(pad.index, values);
      if (state.phase !== "running") continue;
      if (heldFromStart.has(pad.index)) {
        if (starts) continue;
        heldFromStart.delete(pad.index);
      }
      if (!same(values, passed.get(pad.index))) pass(pad.index, values);
    }
    for (const index of passed.keys()) {
      if (!seen.has(index) || state.phase !== "running") {
        // A run begins with nothing passed: its controls start with nothing held.
        if (state.phase === "running") moduleCall.gamepadGone(index);
        passed.delete(index);
      }
    }
    for (const index of starting.keys()) {
      if (!seen.has(index)) starting.delete(index);
    }
    if (looking && seen.size !== padsSeen) {
      padsSeen = seen.size;
      showStartWords();
    }
  }
  // A look at load (a pad the browser already gives), then at each pad that comes.
  function startPolling() {
    if (!frame) frame = requestAnimationFrame(poll);
  }
  addEventListener("gamepadconnected", startPolling);
  startPolling();
})();
