// The browser's gamepads into the demo: polled through the Gamepad API at every animation
// frame while the demo runs (a pad plugged in mid-run is seen at the next frame), each
// pad of the standard mapping passed to the module as it stands, which turns its buttons
// and sticks into the demo's keys by the same table as the window's.
"use strict";

(() => {
  const buttonCount = 17;  // the standard mapping's, the centre button last
  const axisCount = 4;
  const triggers = new Set([6, 7]);
  const state = window.taedquen;
  const passed = new Map();  // pad index -> the values last passed
  const refused = new Set();  // ids of pads without the standard mapping, noted once
  const broken = new Set();  // ids of pads the browser gave broken (no axes, ...), noted once
  let buffer = 0;  // in the module's memory, for the values

  // Throws, saying what is wrong, for an object the browser gives that is not a whole pad.
  function valuesOf(pad) {
    if (!Number.isInteger(pad.index) || pad.index < 0) throw new Error("it has no index");
    if (!Array.isArray(pad.buttons)) throw new Error("it has no buttons array");
    if (!Array.isArray(pad.axes)) throw new Error("it has no axes array");
    const values = new Float32Array(buttonCount + axisCount);
    for (let i = 0; i < buttonCount; i++) {
      const button = pad.buttons[i];
      if (!button) continue;
      // The triggers by how far they are down (the module has the dead zone); the other
      // buttons pressed or not, as the browser says.
      values[i] = triggers.has(i) ? button.value : button.pressed ? 1 : 0;
    }
    for (let i = 0; i < axisCount; i++) values[buttonCount + i] = pad.axes[i] ?? 0;
    return values;
  }

  function same(a, b) {
    return a && b && a.every((value, i) => value === b[i]);
  }

  function pass(index, values) {
    if (!buffer) buffer = Module._malloc(values.byteLength);
    new Float32Array(Module.HEAPU8.buffer, buffer, values.length).set(values);
    Module._taedquen_gamepad(index, buffer);
    passed.set(index, values);
  }

  function noteBroken(pad, error) {
    let id = "";
    try {
      id = String(pad.id);
    } catch {}
    if (!broken.has(id)) {
      broken.add(id);
      Module.page.note(`The gamepad "${id}" cannot be read (${error.message || error}): ` +
                       "skipped; the other pads are read.");
    }
  }

  // The values of a connected pad of the standard mapping; null for any other.
  function readPad(pad) {
    if (!pad || !pad.connected) return null;
    if (pad.mapping !== "standard") {
      if (!refused.has(pad.id)) {
        refused.add(pad.id);
        Module.page.note(`The gamepad "${pad.id}" has no standard mapping in this ` +
                         "browser, so its buttons are not known: not used.");
      }
      return null;
    }
    return valuesOf(pad);
  }

  function poll() {
    // Asked for first: a pad that throws below leaves the polling going.
    requestAnimationFrame(poll);
    const pads = state.phase === "running" && navigator.getGamepads ? navigator.getGamepads() : [];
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
      if (!same(values, passed.get(pad.index))) pass(pad.index, values);
    }
    for (const index of passed.keys()) {
      if (!seen.has(index)) {
        if (state.phase === "running") Module._taedquen_gamepad_gone(index);
        passed.delete(index);
      }
    }
  }
  requestAnimationFrame(poll);
})();
