/*
 * Carries calls from C++ to the functions of Module.page. Each public function turns its arguments
 * into what a small JavaScript body can take, namely numbers, pointers with a length, or
 * NUL-terminated text, and calls that body. Only pause suspends the program; the others return as
 * soon as the script's function does. Pictures and samples are passed as views without a copy, so
 * the script must copy whatever it wants to keep.
 */
#include "platform/host/web/page_script.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

namespace host::script {

namespace {

// Texts go over as NUL-terminated UTF-8 in the module's memory, read before the call returns.
// Structured ones as JSON.

// The pause itself lives in the page's script: a timer for a real sleep (which page_wake
// ends early), a message round trip (which, unlike a zero timer, the browser does not
// stretch) for a bare yield.
EM_ASYNC_JS(void, page_pause, (double delayMs), { await Module.page.pause(delayMs); });
// A plain EM_JS, unlike the pause: it must not suspend, since it is called while the program's
// stack is already suspended in page_pause.
EM_JS(void, page_wake, (), { Module.page.wake(); });
EM_JS(void, page_want_picture, (), { Module.page.wantPicture(); });
// The length is in bytes, four to a pixel: 320 by 200 gives 256000. The view is made anew at each
// call because growing the module's memory replaces the buffer behind HEAPU8.
EM_JS(void, page_present,
      (const uint32_t* rgba, int width, int height, double frame, double machineMs), {
          Module.page.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width,
                              height, frame, machineMs);
      });
EM_JS(void, page_run_state, (const char* json),
      { Module.page.runState(JSON.parse(UTF8ToString(json))); });
EM_JS(void, page_program_ended, (int status, const char* text),
      { Module.page.programEnded(status, UTF8ToString(text)); });
EM_JS(void, page_refuse, (const char* why), { Module.page.refuse(UTF8ToString(why)); });
EM_JS(void, page_note, (const char* text), { Module.page.note(UTF8ToString(text)); });
EM_JS(void, page_say, (const char* line), { Module.page.say(UTF8ToString(line)); });
// This function and controlsDown are optional on the page; without them the report is dropped.
EM_JS(void, page_control_typed, (const char* control, int keyWord), {
    if (Module.page.controlTyped) {
        Module.page.controlTyped(UTF8ToString(control), keyWord);
    }
});
EM_JS(void, page_controls_down, (const char* json), {
    if (Module.page.controlsDown) {
        Module.page.controlsDown(JSON.parse(UTF8ToString(json)));
    }
});
// A null pointer becomes null in the script, which stands for the picture handed last; otherwise
// the script gets a view of the given bytes.
EM_JS(void, page_video_frames, (const uint8_t* picture, int bytes, double firstFrame, int count), {
    Module.page.video.frames(picture ? HEAPU8.subarray(picture, picture + bytes) : null, firstFrame,
                             count);
});
EM_JS(void, page_video_sound, (const uint8_t* data, int count),
      { Module.page.video.sound(HEAPU8.subarray(data, data + count)); });
EM_JS(void, page_video_end, (), { Module.page.video.end(); });
EM_JS(void, page_audio_samples, (const uint8_t* data, int count, double rateHz),
      { Module.page.audio.samples(HEAPU8.subarray(data, data + count), rateHz); });
EM_JS(void, page_audio_active, (int active), { Module.page.audio.setActive(active != 0); });
EM_JS(int, page_audio_take_gaps, (), { return Module.page.audio.takeGaps(); });
EM_JS(void, page_audio_drop, (), { Module.page.audio.drop(); });

// A string_view need not end in NUL, so c_str() of a copy is what goes over. In the calls below
// the copy is a temporary that lives until the whole call has returned.
std::string text(std::string_view view) {
    return std::string(view);
}

}  // namespace

void pause(double delayMs) {
    page_pause(delayMs);
}

void wake() {
    page_wake();
}

void wantPicture() {
    page_want_picture();
}

void present(std::span<const uint32_t> rgba, int width, int height, std::optional<uint64_t> frame,
             double machineMs) {
    // Frame numbers go over as doubles, exact up to 2^53; -1 stands for no frame, as a real number
    // is never negative.
    page_present(rgba.data(), width, height, frame ? static_cast<double>(*frame) : -1.0, machineMs);
}

void runState(const RunState& state) {
    // A list of pairs that each begin with a string becomes a JSON object, and its keys are the
    // names the script reads. controlsShown becomes an array.
    const nlohmann::json json = {
        {"mode", state.mode},
        {"framesPerSecond", state.framesPerSecond},
        {"wait", state.wait},
        {"text", state.text},
        {"speed", state.speed},
        {"hint", state.hint},
        {"controlsShown", state.controlsShown},
    };
    // dump throws if a text is not valid UTF-8, so the texts in the state must be. Its result
    // lives until the call is over.
    page_run_state(json.dump().c_str());
}

void programEnded(int status, std::string_view words) {
    page_program_ended(status, text(words).c_str());
}

void refuse(std::string_view why) {
    page_refuse(text(why).c_str());
}

void note(std::string_view words) {
    page_note(text(words).c_str());
}

void say(std::string_view line) {
    page_say(text(line).c_str());
}

void controlTyped(std::string_view control, uint16_t keyWord) {
    page_control_typed(text(control).c_str(), keyWord);
}

void controlsDown(const std::vector<std::string_view>& names) {
    // The parentheses matter: braces could wrap the list in a second array. No names give "[]",
    // which tells the page that nothing is held.
    page_controls_down(nlohmann::json(names).dump().c_str());
}

void videoFrames(std::optional<std::span<const uint8_t>> picture, uint64_t firstFrame,
                 uint32_t count) {
    // No picture goes over as a null pointer and length 0, so the script can tell a repeat from
    // new bytes.
    page_video_frames(picture ? picture->data() : nullptr,
                      picture ? static_cast<int>(picture->size()) : 0,
                      static_cast<double>(firstFrame), static_cast<int>(count));
}

void videoSound(std::span<const uint8_t> samples) {
    page_video_sound(samples.data(), static_cast<int>(samples.size()));
}

void videoEnd() {
    page_video_end();
}

void audioSamples(std::span<const uint8_t> samples, double rateHz) {
    page_audio_samples(samples.data(), static_cast<int>(samples.size()), rateHz);
}

void audioActive(bool active) {
    page_audio_active(active ? 1 : 0);
}

// Reading takes the count: the next call gives only the gaps since this one.
int audioTakeGaps() {
    return page_audio_take_gaps();
}

void audioDrop() {
    page_audio_drop();
}

}  // namespace host::script
