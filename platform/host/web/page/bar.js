// The page's bar and the picture's focus: fullscreen, the menu of a narrow or low page, the
// screenshot, and the hint when the demo's keys cannot reach the picture (page.js runs the
// emulator's controls on the bar).
"use strict";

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
