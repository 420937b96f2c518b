// What may never come: the bytes of a file picked or dropped, or of a server's answer, read
// whole or given up on with what happened, so that the page never waits for them for good.
"use strict";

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
