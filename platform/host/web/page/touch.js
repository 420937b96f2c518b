// On-screen controls for a page without a keyboard (a touch screen, or a narrow page; the
// bar's Controls button shows or hides them anywhere): a real button for each of the
// demo's keys, built from the module's own table of controls (taedquen_controls), named
// for the key it stands for, beside the picture (the page makes room for them while they
// may show). A button is held by touch (several at once: pitch and roll together), by the
// mouse, or from the keyboard while it has the focus; the module types its key with the
// PC's typematic repeat while it is held. The answers (any key, y, n, Enter) show only
// while the demo waits for them; a tap on the picture is any key too. Also the gamepad's
// table in the page's help, from the same module.
"use strict";

(() => {
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const state = window.taedquen;
  // The keys typed into the machine, in their order: [control (or "keyboard"), key word],
  // the latest 200; and the controls the machine holds.
  state.controlKeys = [];
  state.controlsDown = [];

  // Where each control sits: the d-pad, the turn and globe keys, F10, the answers.
  const groupOf = {
    Up: "dpad", Down: "dpad", Left: "dpad", Right: "dpad",
    Z: "keys", X: "keys", "KP+": "keys", "KP-": "keys",
    F10: "end",
  };
  const faceOf = { Up: "▲", Down: "▼", Left: "◀", Right: "▶", "KP-": "KP−" };

  const panel = document.createElement("div");
  panel.id = "controls";
  panel.setAttribute("role", "group");
  panel.setAttribute("aria-label", "The demo's keys");
  panel.hidden = true;
  stage.append(panel);

  const toggle = document.getElementById("controls-toggle");

  const touchScreen = matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;
  let wanted = null;  // the Controls button's choice; null: by the device and the page's width
  toggle.addEventListener("click", () => {
    wanted = !controlsOn();
    toggle.setAttribute("aria-pressed", String(wanted));
    update();
    canvas.focus();
  });
  const controlsOn = () => wanted ?? (touchScreen || innerWidth <= 640);

  let table = null;
  const controls = [];  // { index, info, button, pointers, keyHeld, down }

  const running = () => state.phase === "running";

  function send(control, down) {
    if (control.down === down) return;
    control.down = down;
    control.button.classList.toggle("held", down);
    if (running()) moduleCall.control(control.index, down ? 1 : 0);
  }

  function makeButton(info, index) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = `control control-${info.name.replace(/[^A-Za-z0-9]+/g, (s) =>
      s === "+" ? "plus" : s === "-" ? "minus" : "-").toLowerCase()}`;
    button.setAttribute("aria-label", info.name);
    button.title = info.effect;
    button.textContent = faceOf[info.name] ?? info.name;
    const control = { index, info, button, pointers: new Set(), keyHeld: false, down: false };
    const letGo = () => send(control, control.pointers.size > 0 || control.keyHeld);

    button.addEventListener("pointerdown", (event) => {
      // Kept from the browser: no focus taken from the picture, no text selection.
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      control.pointers.add(event.pointerId);
      send(control, true);
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
      button.addEventListener(type, (event) => {
        control.pointers.delete(event.pointerId);
        letGo();
      });
    }
    button.addEventListener("keydown", (event) => {
      if (event.key !== " " && event.key !== "Enter") return;
      event.preventDefault();
      if (!event.repeat) {
        control.keyHeld = true;
        send(control, true);
      }
    });
    button.addEventListener("keyup", (event) => {
      if (event.key !== " " && event.key !== "Enter") return;
      event.preventDefault();
      control.keyHeld = false;
      letGo();
    });
    button.addEventListener("blur", () => {
      control.keyHeld = false;
      letGo();
    });
    // A click from assistive technology comes without a press: a tap.
    button.addEventListener("click", (event) => {
      if (event.detail === 0 && !control.down) {
        send(control, true);
        send(control, false);
      }
    });
    button.addEventListener("contextmenu", (event) => event.preventDefault());
    controls.push(control);
    return button;
  }

  function build() {
    table = moduleCall.controls();
    state.controlTable = table;  // for the tests
    const groups = {};
    for (const name of ["dpad", "keys", "end", "answers"]) {
      groups[name] = document.createElement("div");
      groups[name].className = `group ${name}`;
      panel.append(groups[name]);
    }
    table.controls.forEach((info, index) => {
      if (info.onScreen) {
        groups[groupOf[info.name] ?? "answers"].append(makeButton(info, index));
      }
    });
    addHelp();
  }

  // The gamepad's table in the help on the start overlay (which the page holds already, so
  // that nothing grows once it has loaded).
  function addHelp() {
    const rows = document.getElementById("pad-table");
    for (const [inputs, effect] of table.padHelp) {
      const row = rows.insertRow();
      row.insertCell().textContent = inputs;
      row.insertCell().textContent = effect;
    }
  }

  Module.page.controlTyped = (control, keyWord) => {
    state.controlKeys.push([control, keyWord]);
    if (state.controlKeys.length > 200) state.controlKeys.shift();
  };
  Module.page.controlsDown = (names) => {
    state.controlsDown = names;
  };

  // A tap on the picture passes a title screen.
  canvas.addEventListener("pointerdown", (event) => {
    if (!panel.hidden && state.controlsShown.includes(table.tap)) {
      const anyKey = controls.find((c) => c.info.name === table.tap);
      if (anyKey) {
        event.preventDefault();
        send(anyKey, true);
        send(anyKey, false);
      }
    }
  });

  let shownNow = null;  // the module's last list of the controls that show
  // At each change of what it depends on (the phase, the controls the module says show, the
  // page's width, the Controls button), never by polling.
  function update() {
    if (!table && state.phase !== "loading" && state.phase !== "refused") build();
    // Room beside the picture wherever they may show, so that it stays put at the start
    // and the end.
    document.body.classList.toggle("touch-layout", controlsOn());
    const on = table !== null && running() && controlsOn();
    if (panel.hidden === on) {
      panel.hidden = !on;
      document.body.classList.toggle("steering", on);
      if (!on) {
        for (const control of controls) send(control, false);
      }
    }
    const pressed = String(controlsOn());
    if (toggle.getAttribute("aria-pressed") !== pressed) toggle.setAttribute("aria-pressed", pressed);
    if (state.controlsShown !== shownNow) {
      shownNow = state.controlsShown;
      for (const control of controls) {
        const shown = shownNow.includes(control.info.name);
        control.button.hidden = !shown;
        if (!shown) send(control, false);
      }
    }
  }
  addEventListener("taedquen-state", update);
  addEventListener("resize", update);
  update();
})();
