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
  let buffer = 0;  // in the module's memory, for the values

  function valuesOf(pad) {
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

  function poll() {
    const pads = state.phase === "running" && navigator.getGamepads ? navigator.getGamepads() : [];
    const seen = new Set();
    for (const pad of pads) {
      if (!pad || !pad.connected) continue;
      if (pad.mapping !== "standard") {
        if (!refused.has(pad.id)) {
          refused.add(pad.id);
          Module.page.note(`The gamepad "${pad.id}" has no standard mapping in this ` +
                           "browser, so its buttons are not known: not used.");
        }
        continue;
      }
      seen.add(pad.index);
      const values = valuesOf(pad);
      if (!same(values, passed.get(pad.index))) pass(pad.index, values);
    }
    for (const index of passed.keys()) {
      if (!seen.has(index)) {
        if (state.phase === "running") Module._taedquen_gamepad_gone(index);
        passed.delete(index);
      }
    }
    requestAnimationFrame(poll);
  }
  requestAnimationFrame(poll);
})();
