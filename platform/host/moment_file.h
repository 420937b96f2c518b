// A saved moment: a small text file in the key script's syntax (key_script.h), so that
// --keys @FILE replays its keys, with the rest in lines the key script reads as comments:
//
//   # taedquen moment: open with --resume FILE (--keys @FILE replays its keys alone)
//   #: moment f3000                    the moment (fN, or tMS.FRACTION/ORDINAL)
//   #: speed 70                        the machine's speed at the start (N or max)
//   #: speed 140 from t81234.5/0       a change of it during the run, where it came
//   #: sound-card 220,7,1              the card (none, or BASE,IRQ,DMA)
//   #: keys-end t61000/3               where keys stopped coming, in a run without a window
//   #: file C:\SetupC.ini 609 crc32:6f1c0a4d      each file the run opened, by DOS path,
//   #: file C:\nowhere.cfg absent                 its size and CRC-32, or that it was not there
//   t1000.123456/2:Space               the keys, each where it entered the machine, exact
//
// Everything before the moment: the run's record of its inputs (platform/pc/input_log.h),
// which gives the same run again on the same files and options. A DOS path is written with
// %XX for its bytes outside printable ASCII, a blank and '%'. The reader is as strict as
// the key script's: the header first, each field known and once (speed changes and files
// repeat), the keys at machine times only; a bad line is named with its number. The files'
// digest and the writing of a moment are moment_digest.h's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/key_script.h"
#include "platform/pc/input_log.h"
#include "platform/pc/moment.h"
#include "platform/pc/sound_blaster.h"

namespace host {

struct FileDigest {
    std::string dosPath;
    bool present = false;
    uint64_t sizeBytes = 0;
    uint32_t crc32 = 0;
    bool operator==(const FileDigest&) const = default;
};

struct SavedMoment {
    When moment;
    double framesPerSecond = 70;  // 0: no limit
    pc::SoundCardConfig soundCard;
    std::optional<pc::InputStamp> keysEnded;
    std::vector<FileDigest> files;
    // Keys and speed changes, in the order of their stamps.
    std::vector<pc::LoggedInput> inputs;
};

// The longest moment file read: hours of keys, as a key file.
inline constexpr std::size_t maxMomentFileBytes = maxKeyFileBytes;

std::string momentText(const SavedMoment& moment);
// The moment of the text, or why not ("line 3: ...").
struct MomentParse {
    SavedMoment moment;
    std::string error;
};
MomentParse parseMoment(std::string_view text);

inline pc::Moment momentOf(const When& when) {
    return when.kind == When::Kind::frame ? pc::Moment::afterFrame(when.value)
                                          : pc::Moment::at(when.stamp());
}
inline When whenOf(const pc::Moment& moment) {
    return moment.kind == pc::Moment::Kind::frame ? When::frame(moment.frame)
                                                  : When::time(moment.stamp);
}

}  // namespace host
