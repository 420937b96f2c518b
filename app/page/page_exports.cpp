// The functions of page_exports.h, over the page's one session. Each answer is JSON made here
// (nlohmann::json), in the heap for the page's wrapper to free: no buffer outlives its call.
#include "app/page/page_exports.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/page/page_music.h"
#include "app/page/page_query.h"
#include "app/page/page_session.h"
#include "app/page/user_files.h"
#include "platform/host/audio/audio_device.h"
#include "platform/host/controls.h"
#include "platform/host/display_scaling.h"
#include "platform/host/window_title.h"

namespace {

// Built on the first call and kept for the module's life. Every export that needs state comes
// here, so flights, files and input given before a run are what the run finds, and calls made
// while the run waits reach the same object.
app::PageSession& session() {
    static app::PageSession theSession;
    return theSession;
}

// Copies size() + 1 bytes so that the NUL goes along, since the wrapper gets a bare pointer with
// no length. The memory has to come from malloc because its owner becomes the wrapper, which frees
// it. When malloc fails the answer is a null pointer, not a refusal.
PageAnswer answer(const nlohmann::json& json) {
    const std::string text = json.dump();
    auto* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out != nullptr) {
        std::memcpy(out, text.c_str(), text.size() + 1);
    }
    return out;
}

// The double braces make an object of one member: an empty list of flights goes out as
// {"value":[]}, and a null as {"value":null}, both distinct from an error.
PageAnswer value(const nlohmann::json& json) {
    return answer({{"value", json}});
}

PageAnswer refusal(std::string_view why) {
    return answer({{"error", why}});
}

// A null pointer reads as the empty string, so the exports need no null checks of their own. The
// view points into the caller's buffer, which is freed after the call; whatever is kept longer
// must be copied.
std::string_view text(PageText given) {
    return given != nullptr ? std::string_view(given) : std::string_view{};
}

// The sign is tested before the cast: a count of -1 would otherwise become a huge size_t. Null,
// zero and negative counts all give the empty span.
template <typename T>
std::span<const T> items(const T* data, PageLength count) {
    return data != nullptr && count > 0 ? std::span<const T>(data, static_cast<std::size_t>(count))
                                        : std::span<const T>{};
}

// These words are part of what the page's script receives, so changing one means changing the
// script too. The switch has no default, which lets a compiler warn when a new enumerator is not
// handled.
const char* shownName(host::Shown shown) {
    switch (shown) {
        case host::Shown::always:
            return "always";
        case host::Shown::keyWait:
            return "key";
        case host::Shown::lineWait:
            return "line";
        case host::Shown::yesNoWait:
            return "yesNo";
        case host::Shown::never:
            break;
    }
    return "never";
}

nlohmann::json controlTableJson() {
    nlohmann::json controls = nlohmann::json::array();
    std::string_view tap;
    for (const host::ControlInfo& info : host::controlTable()) {
        controls.push_back({
            {"name", info.name},
            {"effect", info.effect},
            {"shown", shownName(info.shown)},
            {"onScreen", info.shown != host::Shown::never},
            {"repeats", info.repeats},
            {"keys", host::controlKeyWords(info.control, pc::InputWait::none)},
            {"keysAtYesNo", host::controlKeyWords(info.control, pc::InputWait::yesNo)},
        });
        // The first control in table order that shows at a key wait wins; later ones leave tap
        // alone. With none, tap goes out as "".
        if (info.shown == host::Shown::keyWait && tap.empty()) {
            tap = info.name;
        }
    }
    nlohmann::json pad = nlohmann::json::array();
    std::string_view padStarts;  // the input that starts the demo (taedquen_gamepad_starts)
    for (const host::PadBinding& binding : host::padBindings()) {
        // Compares the whole variant, so a host action never matches. Only the first input bound
        // to padYes is named, and taedquen_gamepad_starts tests that same control: the two have to
        // change together.
        if (padStarts.empty() && binding.target == host::PadTarget(host::Control::padYes)) {
            padStarts = binding.input.name;
        }
        nlohmann::json entry = {{"input", binding.input.name},
                                {"axis", binding.input.isAxis},
                                {"index", binding.input.index},
                                {"side", binding.input.side}};
        // An entry has either "control" or "action", never both. The else branch relies on the
        // target having just these two alternatives, as std::get throws on another.
        if (const auto* control = std::get_if<host::Control>(&binding.target)) {
            entry["control"] = host::controlInfo(*control).name;
        } else {
            entry["action"] = host::hostActionInfo(std::get<host::HostAction>(binding.target)).name;
        }
        pad.push_back(std::move(entry));
    }
    // What the page hands over of a pad: the standard mapping's buttons, then its sticks'
    // axes; the triggers by how far they are down (the module has the dead zone), the other
    // buttons pressed or not.
    const nlohmann::json padLayout = {{"buttons", static_cast<std::size_t>(host::PadButton::count)},
                                      {"axes", static_cast<std::size_t>(host::PadAxis::count)},
                                      {"byValue",
                                       {static_cast<int>(host::PadButton::leftTrigger),
                                        static_cast<int>(host::PadButton::rightTrigger)}}};
    return {{"controls", controls},
            {"tap", tap},
            {"pad", pad},
            {"padLayout", padLayout},
            {"padStarts", padStarts},
            {"padHelp", host::padHelpRows()}};
}

// Empty for a name that is no kind, which the callers must turn into a refusal before they
// dereference it.
std::optional<app::UserFileKind> kindNamed(PageText name) {
    return app::userFileKindNamed(text(name));
}

}  // namespace

extern "C" {

// Success is told by whyNot staying empty, not by the list: an address that names no flights is a
// good answer with an empty list.
PageAnswer taedquen_query_flights(PageText query) {
    std::string whyNot;
    const std::vector<std::string> addresses = session().flights.named(text(query), whyNot);
    return whyNot.empty() ? value(addresses) : refusal(whyNot);
}

void taedquen_flight_fetched(PageText address, PageText keyFile) {
    session().flights.fetched(std::string(text(address)), std::string(text(keyFile)));
}

// Tests whether there is a count, not the count itself, so the refusal is sent only when pick
// gives nothing back.
PageAnswer taedquen_pick_flight(PageText keyFile) {
    std::string whyNot;
    const auto entries = session().flights.pick(std::string(text(keyFile)), whyNot);
    return entries ? value(*entries) : refusal(whyNot);
}

void taedquen_drop_picked_flight() {
    session().flights.dropPicked();
}

// The options are read only once the error is known to be empty. The speed is sent as text, worded
// by speedText.
PageAnswer taedquen_query_in_force(PageText query) {
    const app::ParseResult parsed = session().flights.runOptions(text(query));
    if (!parsed.error.empty()) {
        return refusal(parsed.error);
    }
    return value({{"lines", app::pageQueryInForce(parsed.options,
                                                  session().flights.nameInForce(text(query)))},
                  {"speed", host::speedText(parsed.options.framesPerSecond)}});
}

PageAnswer taedquen_file_kinds() {
    nlohmann::json kinds = nlohmann::json::array();
    for (const app::UserFileKindInfo& info : app::userFileKinds()) {
        // Since kinds is an array, the braced pair goes in as a two-element array, [name, label].
        kinds.push_back({info.name, info.label});
    }
    return value(kinds);
}

// Key files are tested first, as a flight is not one of the user file kinds. A name that fits
// nothing gives a JSON null, not a refusal.
PageAnswer taedquen_file_kind(PageText fileName) {
    if (app::isFlightFile(text(fileName))) {
        return value("flight");
    }
    const auto kind = app::userFileKindOf(text(fileName));
    return value(kind ? nlohmann::json(app::userFileKindName(*kind)) : nlohmann::json());
}

PageAnswer taedquen_file_place(PageText kind) {
    const auto found = kindNamed(kind);
    if (!found) {
        return refusal("not a kind of file the demo reads");
    }
    return value(session().files.placeOf(*found));
}

int taedquen_music_decode_rate(PageBytes data, PageLength size) {
    const uint32_t rateHz = session().files.musicRateHz();
    return app::playsAsItIs(items(data, size), rateHz) ? 0 : static_cast<int>(rateHz);
}

PageAnswer taedquen_place_music(PageText fileName, PageBytes data, PageLength size,
                                PageFloats decoded, PageLength samples, int channels,
                                int decodedRateHz, PageText decodeError) {
    std::optional<app::Sound> sound;
    const std::span<const float> all = items(decoded, samples);
    // Channels of at least a sample each, all as long.
    if (channels > 0 && decodedRateHz > 0 && all.size() >= static_cast<std::size_t>(channels) &&
        all.size() % static_cast<std::size_t>(channels) == 0) {
        // The samples lie channel after channel, not interleaved. With 6 samples and 2 channels,
        // frames is 3: channel 0 takes samples 0 to 2 and channel 1 takes 3 to 5. Had there been 7
        // samples, the check above would leave sound empty.
        const std::size_t frames = all.size() / static_cast<std::size_t>(channels);
        sound.emplace();
        sound->rateHz = decodedRateHz;
        for (int c = 0; c < channels; ++c) {
            const auto from = all.begin() + static_cast<std::ptrdiff_t>(frames * c);
            sound->channels.emplace_back(from, from + static_cast<std::ptrdiff_t>(frames));
        }
    }
    // Gets both the file's own bytes and the decoded sound, if there is one. The rate comes from
    // the session's files, so a setup file has to be placed before the music that depends on it.
    const app::DemoMusic music =
        app::demoMusic(text(fileName), items(data, size), sound, text(decodeError),
                       session().files.musicRateHz(), app::PageFiles::musicDataOffset());
    // Returns before place is called, so music that could not be made places nothing.
    if (!music.error.empty()) {
        return refusal(music.error);
    }
    std::string whyNot;
    const auto dosPath = session().files.place(app::UserFileKind::music, music.bytes, whyNot);
    if (!dosPath) {
        return refusal(whyNot);
    }
    return value({{"place", *dosPath}, {"note", music.note}});
}

PageAnswer taedquen_live_sound() {
    return value({{"rateHz", session().files.musicRateHz()},
                  {"prebufferMs", host::livePrebufferNs / pc::nsPerMs}});
}

PageAnswer taedquen_place_user_file(PageText kind, PageBytes data, PageLength size) {
    const auto found = kindNamed(kind);
    if (!found) {
        return refusal("not a kind of file the demo reads");
    }
    std::string whyNot;
    const auto dosPath = session().files.place(*found, items(data, size), whyNot);
    return dosPath ? value(*dosPath) : refusal(whyNot);
}

// A null pointer counts as the empty path too, and so takes back every file.
void taedquen_take_back_user_file(PageText dosPath) {
    if (text(dosPath).empty()) {
        session().files.takeBackAll();
    } else {
        session().files.takeBack(std::string(text(dosPath)));
    }
}

PageAnswer taedquen_file_verdict(PageText kind) {
    const auto found = kindNamed(kind);
    if (!found) {
        return refusal("not a kind of file the demo reads");
    }
    const app::PageFiles::Verdict verdict = session().files.verdict(*found);
    return value({{"refused", verdict.refused}, {"lines", verdict.lines}});
}

// The query is not copied here, so its buffer must stay alive until the awaited call ends, not
// just until the demo first waits.
PageAwaited taedquen_run(PageText query) {
    return app::runOnPage(session(), text(query));
}

PageAnswer taedquen_flight() {
    return value(session().flight());
}

// The session's video pointer is null when there is nothing to record; 0 then tells the page so.
int taedquen_video_start() {
    host::PageVideo* video = session().video;
    return video != nullptr ? static_cast<int>(video->start()) : 0;
}

void taedquen_video_stop() {
    if (host::PageVideo* video = session().video) {
        video->stop();
    }
}

// Does nothing without a page in the session, so a refresh that comes after the run's end is
// harmless.
void taedquen_present() {
    if (host::WebPage* page = session().page) {
        page->presentAtRefresh();
    }
}

PageAnswer taedquen_picture_rect(int imageWidth, int spaceWidth, int spaceHeight) {
    const host::DisplayRect r =
        host::displayRect(imageWidth, spaceWidth, spaceHeight, host::Scaling::automatic);
    return value({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
}

PageAnswer taedquen_controls() {
    return value(controlTableJson());
}

void taedquen_host_action(PageText name, int down) {
    session().input.hostAction(text(name), down != 0);
}

void taedquen_control(int control, int down) {
    session().input.control(control, down != 0);
}

void taedquen_gamepad(int pad, PageFloats values, PageLength count) {
    session().input.gamepad(pad, items(values, count));
}

void taedquen_gamepad_gone(int pad) {
    session().input.gamepadGone(pad);
}

// Reads only the values passed in and leaves the session alone, so it can be asked when no run is
// going on. Values that padStateOf makes no state of give 0.
int taedquen_gamepad_starts(PageFloats values, PageLength count) {
    const auto state = host::padStateOf(items(values, count));
    return state && host::padControls(*state)
                        .controls[static_cast<std::size_t>(host::Control::padYes)]
               ? 1
               : 0;
}

}  // extern "C"
