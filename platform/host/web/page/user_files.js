// The visitor's own files, picked or dropped on the start overlay: what the demo takes each
// for (by its name, or by the visitor's choice for a name it does not know), placed where
// the demo reads it (the setup file first: it names where the others go), music converted
// to what the demo plays, and each checked by the demo's own readers at once: a file the
// demo would refuse is taken back, the visitor's earlier file of its kind or the bundled one
// stays, and the overlay says why.
"use strict";

// The kinds as the module names them, [name, label] each, in the order they are placed.
let kinds = null;
const fileKinds = () => (kinds ??= moduleCall.fileKinds());
// { file, kind, place, note, refused, instead (an earlier file used in its place) }, in the
// order they came.
const userFiles = [];
let filesSettled = Promise.resolve();

function addFiles(files) {
  for (const file of files) {
    const kind = moduleCall.fileKind(file.name);
    if (kind === "flight") {
      chooseFlight(file);
      continue;
    }
    userFiles.push({ file, kind, place: kind ? placeOf(kind) : "", note: "", refused: null,
                     instead: "" });
  }
  showFiles();
  return placeFiles();
}

function placeOf(kind) {
  return moduleCall.filePlace(kind);
}

// Places every file anew (after a choice, each file's place may change), one pass at a time.
function placeFiles() {
  filesSettled = filesSettled.then(placeAll).then(showFiles).catch((error) => {
    console.error(error);
    refuse(`The page could not place the files: ${error.message || error}`);
  });
  return filesSettled;
}

// What the demo will make of the file placed for the kind, as the module says it: whether
// it is refused, and the lines to show with it.
function verdictOf(kind) {
  return moduleCall.fileVerdict(kind);
}

// Places one file of the kind and checks it; false when it was refused (entry.refused says
// why, and what was there before stays).
async function placeEntry(kind, entry) {
  let bytes;
  try {
    bytes = await fileBytes(entry.file);
  } catch (error) {
    entry.refused = [error.message];
    return false;
  }
  let placed;
  try {
    if (kind === "music") {
      const music = await placeMusic(entry.file, bytes);
      placed = music.place;
      entry.note = music.note;
    } else {
      placed = moduleCall.placeUserFile(kind, bytes);
    }
  } catch (error) {
    if (!(error instanceof ModuleRefusal)) throw error;
    entry.refused = [error.message];
    return false;
  }
  entry.place = placed;
  // A file whose own trouble would end the demo or stop it at a prompt is taken back.
  const verdict = verdictOf(kind);
  if (verdict.refused) {
    entry.refused = verdict.lines;
    moduleCall.takeBackUserFile(placed);
    return false;
  }
  return true;
}

async function placeAll() {
  moduleCall.takeBackUserFile("");
  const byKind = new Map();
  for (const entry of userFiles) {
    Object.assign(entry, { place: "", note: "", warnings: [], refused: null, instead: "" });
    if (entry.kind) {
      byKind.set(entry.kind, [...(byKind.get(entry.kind) ?? []), entry]);
    }
  }
  // The latest file of each kind that the demo takes counts; one refused after it leaves it
  // in place.
  for (const [kind] of fileKinds()) {
    const entries = byKind.get(kind) ?? [];
    let used = null;
    for (const entry of entries.reverse()) {
      if (used) {
        entry.note = `not used: a later ${kindLabel(kind)} replaces it`;
      } else if (await placeEntry(kind, entry)) {
        used = entry;
      }
    }
    for (const entry of entries) {
      if (entry.refused && used) {
        entry.instead = used.file.name;
      }
    }
  }
  // With every file in place: what the demo will stumble on that a file answers for (a
  // setup file, for the music it names that is not there), before the start.
  for (const entry of userFiles) {
    if (entry.place && !entry.refused && !entry.note.startsWith("not used")) {
      entry.warnings = verdictOf(entry.kind).lines;
    }
  }
}

function kindLabel(kind) {
  return fileKinds().find(([name]) => name === kind)?.[1] ?? kind;
}

// The overlay's list: each file, where it goes and what became of it, with a choice of
// what it is.
function showFiles() {
  const list = $("files");
  list.replaceChildren();
  for (const entry of userFiles) {
    const item = document.createElement("li");
    const name = document.createElement("span");
    name.className = "name";
    name.textContent = entry.file.name;
    item.append(name);
    if (entry.place && !entry.refused) {
      item.append(` → ${entry.place} `);
    } else {
      item.append(" ");
    }
    const choice = document.createElement("select");
    choice.setAttribute("aria-label", `What ${entry.file.name} is`);
    const unset = new Option("choose what it is…", "");
    unset.disabled = true;
    choice.append(unset, ...fileKinds().map(([kind, label]) => new Option(`as the ${label}`, kind)));
    choice.value = entry.kind ?? "";
    choice.addEventListener("change", () => {
      entry.kind = choice.value || null;
      placeFiles();
    });
    item.append(choice);
    const stays = entry.instead ? `${entry.instead} is used instead` : "the bundled one stays";
    const said = entry.refused ? [`refused, ${stays}:`, ...entry.refused]
                               : [entry.note].filter(Boolean);
    if (!entry.kind) {
      item.classList.add("unplaced");
      item.append(" (the demo does not know this name: say what it is)");
    }
    for (const [i, line] of (entry.kind ? said : []).entries()) {
      const detail = document.createElement("div");
      detail.className = entry.refused && i === 0 ? "detail verdict" : "detail";
      detail.textContent = line;
      item.append(detail);
    }
    for (const line of entry.kind ? entry.warnings ?? [] : []) {
      const detail = document.createElement("div");
      detail.className = "detail warning";
      detail.textContent = `before you start: ${line}`;
      item.append(detail);
    }
    item.classList.toggle("refused", Boolean(entry.refused));
    list.append(item);
  }
  state.userFiles = userFiles.map(({ file, kind, place, note, warnings, refused, instead }) =>
    ({ name: file.name, kind, place, note, warnings: warnings ?? [],
       refused: refused?.join("\n") ?? "", instead }));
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
