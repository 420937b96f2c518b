// What the page says beside the picture: the host's notes on the run, and the demo's texts for
// screen readers as they show (the module gives both).
"use strict";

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

Module.page.note = note;
Module.page.say = say;
