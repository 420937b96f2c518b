/*
 * Holds a run's output writers in one Files block and takes them through a fixed sequence. check
 * lists what the options ask for and refuses before any writer exists. waitForBegin, captureSound
 * and recordKeys then only store what create and the attach methods read, so they have to come
 * first. From there the machine and its sound output drive the writers as frontends and listeners,
 * begin opens those that were told to wait, and finish closes them and folds their failures into
 * one result.
 */
#include "app/run_outputs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/host/audio/sound_from.h"
#include "platform/host/audio/wav_writer.h"
#include "platform/host/key_recorder.h"
#include "platform/host/moment_digest.h"
#include "platform/host/record/recorder.h"
#include "platform/host/screenshots.h"
#include "platform/host/terminal/end_signals.h"

namespace app {

struct RunOutputs::Files {
    // What the capture and the key file attach to once they are made.
    pc::SoundOutput* sound = nullptr;
    pc::Machine* keysOf = nullptr;
    // Handed to Recorder::prepare in check and passed on to the Recorder in attachRecorder, so
    // check has to run before a recording is attached.
    std::filesystem::path ffmpeg;
    std::unique_ptr<host::WavWriter> capture;
    // Built on references to the capture and the sound output; declared after capture, it is
    // destroyed before it.
    std::unique_ptr<host::SoundFrom> captureFrom;  // the capture from the moment outputs begin
    bool waitingForBegin = false;
    // Points into options_.saveMoments, which must therefore stay unchanged while the run lasts.
    // An entry leaves when its moment is reached, so what is left at the end was missed.
    std::vector<const MomentToSave*> momentsDue;
    bool momentFailed = false;
    std::unique_ptr<host::KeyRecorder> keyRecorder;
    std::unique_ptr<host::Screenshots> screenshots;
    std::unique_ptr<host::Recorder> recorder;
};

namespace {

// Where the run ends, when the options tell: --exit-after or the key script's end entries,
// the first of them when all count alike (frames or machine time); of a frame and a time,
// which comes first is not known before the run.
std::optional<host::When> knownEnd(const Options& options) {
    std::vector<host::When> ends;
    if (options.exitAfter) {
        ends.push_back(*options.exitAfter);
    }
    for (const host::ScriptedKey& key : options.keys) {
        if (key.end) {
            ends.push_back(key.when);
        }
    }
    if (ends.empty()) {
        return std::nullopt;
    }
    host::When first = ends.front();
    for (const host::When& end : ends) {
        // Frames and machine time cannot be compared here, so one end of another kind makes the
        // whole answer unknown.
        if (end.kind != first.kind) {
            return std::nullopt;
        }
        // With --exit-after at frame 500 and a script end at frame 300, first goes from 500 to
        // 300.
        first.value = std::min(first.value, end.value);
    }
    return first;
}

}  // namespace

RunOutputs::RunOutputs(const Options& options)
    : options_(options), files_(std::make_unique<Files>()) {}

RunOutputs::~RunOutputs() = default;

std::string RunOutputs::check(const std::vector<host::MappedDrive>& drives,
                              const std::vector<host::InputFile>& inputs) {
    std::vector<host::OutputFile> outputs;
    if (!options_.audioOut.empty()) {
        outputs.push_back({"--audio-out", options_.audioOut, "create"});
    }
    if (options_.record) {
        outputs.push_back({"--record", options_.record->file});
    }
    if (!options_.recordKeys.empty()) {
        outputs.push_back({"--record-keys", options_.recordKeys, "create"});
    }
    for (const MomentToSave& moment : options_.saveMoments) {
        // A moment is never written over a file.
        std::error_code error;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // a file of that name. The error code keeps a failed lookup from throwing; it then counts
        // as no file here.
        if (std::filesystem::exists(std::filesystem::symlink_status(moment.file, error))) {
            return "--save-moment " + moment.file.string() +
                   ": there is a file of that name already, which a moment is never written over";
        }
        outputs.push_back({"--save-moment", moment.file, "create"});
    }
    for (const host::ScreenshotRequest& request : options_.screenshots) {
        outputs.push_back({"--screenshot", request.file, "write", ".png"});
    }
    takesStandardOutput_ = std::any_of(outputs.begin(), outputs.end(), [](const auto& output) {
        return host::namesStandardOutput(output.file);
    });
    if (std::string why = host::checkOutputs(outputs, drives, inputs); !why.empty()) {
        return why;
    }
    // A recording that cannot be made is refused before the run starts.
    if (options_.record) {
        return host::Recorder::prepare(*options_.record, files_->ffmpeg);
    }
    return {};
}

void RunOutputs::captureSound(pc::SoundOutput& output) {
    files_->sound = &output;
}

void RunOutputs::recordKeys(pc::Machine& machine) {
    files_->keysOf = &machine;
}

std::string RunOutputs::create() {
    std::vector<std::filesystem::path> made;
    // Undoes a partly made set of outputs: the writers are closed first, then the files they made
    // are removed. Only files that were absent before are in made, so one that stood there already
    // is not deleted.
    auto unmake = [&](std::string why) {
        files_->capture.reset();
        files_->keyRecorder.reset();
        for (const auto& file : made) {
            std::error_code error;
            std::filesystem::remove(file, error);
        }
        return why;
    };
    auto isNew = [](const std::filesystem::path& file) {
        std::error_code error;
        return !std::filesystem::exists(file, error);
    };
    std::string whyNot;
    // Without a captureSound call there is no output to listen to, and --audio-out is passed over
    // without an error.
    if (!options_.audioOut.empty() && files_->sound != nullptr) {
        // Asked before the writer is created, since afterwards the file would exist either way.
        const bool fresh = isNew(options_.audioOut);
        files_->capture = host::WavWriter::create(options_.audioOut, whyNot);
        if (!files_->capture) {
            return unmake("--audio-out: " + whyNot);
        }
        if (fresh) {
            made.push_back(options_.audioOut);
        }
    }
    if (!options_.recordKeys.empty() && files_->keysOf != nullptr) {
        const bool fresh = isNew(options_.recordKeys);
        files_->keyRecorder =
            host::KeyRecorder::create(options_.recordKeys, *files_->keysOf, whyNot);
        if (!files_->keyRecorder) {
            return unmake("--record-keys: " + whyNot);
        }
        if (fresh) {
            made.push_back(options_.recordKeys);
        }
    }
    // The listener is added only once both files are made: had the key file failed after that,
    // unmake would have destroyed a capture the sound output still pointed to.
    if (files_->capture) {
        // A capture that waits gets the sound through SoundFrom, which begin starts at the
        // machine's current time; otherwise it listens directly from the start.
        if (files_->waitingForBegin) {
            files_->captureFrom =
                std::make_unique<host::SoundFrom>(*files_->capture, *files_->sound);
            files_->sound->addListener(files_->captureFrom.get());
        } else {
            files_->sound->addListener(files_->capture.get());
        }
    }
    return {};
}

void RunOutputs::waitForBegin() {
    // Only sets a flag, which create, attachScreenshots and attachRecorder each read once; a call
    // after them would not hold back what they have set up.
    files_->waitingForBegin = true;
}

void RunOutputs::begin(pc::Machine& machine) {
    Files& f = *files_;
    f.waitingForBegin = false;
    if (f.screenshots) {
        f.screenshots->begin(machine);
    }
    if (f.recorder) {
        f.recorder->begin(machine);
    }
    if (f.captureFrom) {
        f.captureFrom->begin(machine.now());
    }
}

void RunOutputs::saveMoments(pc::Machine& machine, const pc::SoundCardConfig& card) {
    for (const MomentToSave& saved : options_.saveMoments) {
        files_->momentsDue.push_back(&saved);
        const pc::Moment moment = host::momentOf(saved.when);
        // The callback keeps this and a reference into the options, so both must outlive the last
        // moment the machine can reach; moment and card are copied.
        machine.moments().whenReached(moment, [this, moment, card, &saved](pc::Machine& m) {
            // Taken off the list before the write is tried, so a moment that came but could not be
            // written counts as failed and not also as missed.
            std::erase(files_->momentsDue, &saved);
            if (std::string why = saveMoment(m, moment, card, saved.file); !why.empty()) {
                std::fprintf(stderr, "taedquen: --save-moment %s\n", why.c_str());
                files_->momentFailed = true;
            }
        });
    }
}

std::string RunOutputs::saveMoment(const pc::Machine& machine, const pc::Moment& moment,
                                   const pc::SoundCardConfig& card,
                                   const std::filesystem::path& file) {
    std::string why;
    const std::string text = momentText(machine, moment, card, why);
    // Empty text is the sign of failure, with the reason in why.
    if (text.empty()) {
        return file.string() + ": " + why;
    }
    return host::writeNewFile(file, text);
}

std::string RunOutputs::momentText(const pc::Machine& machine, const pc::Moment& moment,
                                   const pc::SoundCardConfig& card, std::string& why) {
    const auto saved = host::savedMomentOf(machine, moment, card, why);
    return saved ? host::momentText(*saved) : std::string();
}

bool RunOutputs::momentsMissed() const {
    // During the run this is also true for moments still ahead, so it tells of missed ones only
    // after the end.
    return !files_->momentsDue.empty();
}

bool RunOutputs::momentsWritten() const {
    return !files_->momentFailed;
}

std::string RunOutputs::checkResume(const pc::DosFiles& drives) const {
    if (!options_.resume) {
        return {};
    }
    const std::string differs = host::differingFile(*options_.resume, drives);
    return differs.empty() ? "" : "--resume " + options_.resumeFile.string() + ": " + differs;
}

std::string RunOutputs::whyNoSeek() const {
    const Files& f = *files_;
    // The recording is named first when both are running.
    if (f.recorder || f.capture) {
        return std::string(f.recorder ? "--record" : "--audio-out") +
               " records the run in machine time";
    }
    if (f.screenshots && f.screenshots->pending()) {
        return "a --screenshot is still to be taken";
    }
    // A key record that can be rewritten does not stand in the way of a seek.
    if (f.keyRecorder && !f.keyRecorder->isRewritable()) {
        return "--record-keys writes into what cannot be written anew";
    }
    return {};
}

void RunOutputs::attachScreenshots(pc::Machine& machine) {
    files_->screenshots = std::make_unique<host::Screenshots>(options_.screenshots);
    if (files_->waitingForBegin) {
        files_->screenshots->waitForBegin();
    }
    machine.addFrontend(files_->screenshots.get());
}

void RunOutputs::attachRecorder(pc::Machine& machine, pc::SoundDevices& sound) {
    if (!options_.record) {
        return;
    }
    // Without a sound card the recorder gets a null sound output.
    files_->recorder = std::make_unique<host::Recorder>(
        *options_.record, files_->ffmpeg, sound.card() != nullptr ? &sound.output() : nullptr);
    // An end that cannot be told beforehand is passed as an empty optional.
    files_->recorder->showProgress(knownEnd(options_));
    if (files_->waitingForBegin) {
        files_->recorder->waitForBegin();
    }
    machine.addFrontend(files_->recorder.get());
}

bool RunOutputs::screenshotsMissed() const {
    return files_->screenshots && files_->screenshots->missed();
}

bool RunOutputs::finish(std::string_view endedBy, bool abrupt) {
    Files& f = *files_;
    bool written = true;
    // An end signal replaces the reason the caller gave, except after an abrupt end, where the
    // caller's reason stands.
    if (host::endRequests() != 0 && !abrupt) {
        endedBy = host::lastEndSignal();
    }
    // First, while the clock still stands (nearly) where the run ended.
    if (f.keyRecorder && !f.keyRecorder->finish(endedBy, abrupt)) {
        std::fprintf(stderr, "taedquen: --record-keys: cannot write %s\n",
                     options_.recordKeys.c_str());
        written = false;
    }
    // Each writer is finished even when one before it failed; written only remembers the failure,
    // so one bad output does not leave the others unfinished.
    if (f.recorder && !f.recorder->finish()) {
        written = false;
    }
    if (f.capture && !f.capture->finish()) {
        std::fprintf(stderr, "taedquen: --audio-out: %s\n", f.capture->error().c_str());
        written = false;
    }
    // Missed moments are reported here but do not make the result false; momentsMissed tells of
    // them separately. A moment whose write failed does make it false.
    for (const MomentToSave* moment : f.momentsDue) {
        std::fprintf(stderr, "taedquen: the run ended before the moment %s of --save-moment %s\n",
                     host::whenText(moment->when).c_str(), moment->file.c_str());
    }
    return (!f.screenshots || f.screenshots->allWritten()) && !f.momentFailed && written;
}

}  // namespace app
