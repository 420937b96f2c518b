// The key script of --keys: WHEN:KEY entries separated by commas or line ends. WHEN is fN
// (before frame N's key poll) or tN (machine time N ms, at the first service point at or
// after it). A time may be exact to the nanosecond and name one of the service points at
// that time: t1000.734512/2 is 1,000,734,512 ns, the third point there (what the key
// recording writes, so that a replay types each key where it was typed). KEY is a key name
// with optional Shift+, Ctrl+, Alt+, a key word in hex (0x2C7A), or Pause (the PC's Pause
// key, which the BIOS handles itself). WHEN:end is no key: the run ends there, as
// --exit-after WHEN ends it (fN once frame N has been copied). A # starts a comment, to
// the line's end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine_time.h"

namespace host {

// A moment of a run: after frame N (fN) or at a machine time (tN), at the service point
// there that ordinal names (0, the first, unless the time says otherwise).
struct When {
    // The latest tN whose nanoseconds the machine's clock still holds (about 292 years).
    static constexpr uint64_t maxTimeMs = static_cast<uint64_t>(pc::never / pc::nsPerMs);

    enum class Kind : uint8_t { frame, time };
    Kind kind = Kind::frame;
    uint64_t value = 0;    // the frame number, or the machine time in nanoseconds
    uint32_t ordinal = 0;  // a time's: which service point at that time

    static When frame(uint64_t frame) { return {Kind::frame, frame, 0}; }
    static When time(pc::InputStamp stamp) {
        return {Kind::time, static_cast<uint64_t>(stamp.timeNs), stamp.ordinal};
    }
    static When milliseconds(uint64_t ms) { return {Kind::time, ms * pc::nsPerMs, 0}; }
    pc::TimeNs timeNs() const { return static_cast<pc::TimeNs>(value); }
    pc::InputStamp stamp() const { return {timeNs(), ordinal}; }
    // Whether a time has come at the service point stamped at: a later time, or this time
    // at this point or a later one.
    bool reachedAt(pc::InputStamp at) const {
        return at.timeNs > timeNs() || (at.timeNs == timeNs() && at.ordinal >= ordinal);
    }
};

// Parses fN or tN (tMS, tMS.FRACTION, either with /ORDINAL); nothing on malformed or
// out-of-range text, with the reason in why.
std::optional<When> parseWhen(std::string_view text, std::string* why = nullptr);

struct ScriptedKey {
    When when;
    uint16_t keyWord = 0;
    bool pauseKey = false;  // the Pause key, which puts no word into the buffer
    bool end = false;       // no key: the run ends at when
};

// Gives the entries in script order, or an error message naming the bad entry.
struct KeyScriptParse {
    std::vector<ScriptedKey> keys;
    std::string error;
};
KeyScriptParse parseKeyScript(std::string_view script);

// The longest key file --keys @FILE reads: hours of a flight's keys, a few bytes each.
inline constexpr std::size_t maxKeyFileBytes = 16 << 20;
// The text of a key file, or false with why not in error (a file over maxKeyFileBytes
// among them, which is not read past the limit).
bool readKeyFile(const std::filesystem::path& file, std::string& script, std::string& error);

// When as a key script writes it: fN, or tN with the fraction and the ordinal it needs.
std::string whenText(const When& when);
// The entry that ends a run at when.
std::string keyScriptEnd(const When& when);

// The entry that gives keyWord at when: the key's name where one gives exactly that word,
// else the word in hex.
std::string keyScriptEntry(const When& when, uint16_t keyWord);

}  // namespace host
