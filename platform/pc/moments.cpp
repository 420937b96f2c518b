/*
 * Takes a run back or forward to a moment by restoring an earlier state and replaying the logged
 * inputs from there. A seek or rewind only sets the mode, target and pending flags;
 * afterFrontends() then throws MomentJump, and resumeAfterJump() restores a keyframe or the
 * power-on state. From then on service() feeds in the log while atServicePoint() watches for the
 * target. A rewind uses the same jumps to film stretches of the past unseen, each earlier than the
 * last, and shows their pictures backwards while the machine stands still.
 */
#include "platform/pc/moments.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/machine.h"

namespace pc {

namespace {

constexpr std::size_t graphicsBytes =
    static_cast<std::size_t>(Vga::graphicsWidth) * Vga::graphicsHeight;

}  // namespace

void Moments::keepKeyframes(std::size_t budgetBytes, const StateCodec* codec) {
    keepsKeyframes_ = true;
    keyframes_.setBudget(budgetBytes);
    keyframes_.setCodec(codec);
}

// Must run before a seek can go back to the start, since restorePowerOn() reads this snapshot. It
// also sets started_; until then reach() treats every target as lying ahead.
void Moments::powerOn() {
    Snapshot snapshot;
    StateWriter out(snapshot.parts);
    machine_.saveParts(out);
    const uint8_t* memory = machine_.memory().data();
    snapshot.memory.assign(memory, memory + memorySizeBytes);
    const uint8_t* graphics = machine_.vga().graphicsPixels();
    snapshot.graphics.assign(graphics, graphics + graphicsBytes);
    powerOn_ = std::move(snapshot);
    startFramesPerSecond_ = machine_.config().framesPerSecond;
    started_ = true;
}

void Moments::restorePowerOn() {
    std::memcpy(machine_.memory().data(), powerOn_->memory.data(), memorySizeBytes);
    std::memcpy(machine_.vga().graphicsPixels(), powerOn_->graphics.data(), graphicsBytes);
    StateReader in(powerOn_->parts);
    machine_.restoreParts(in);
    // The program is loaded anew: a library that keeps state between calls starts afresh.
    machine_.renumber();
}

// ---- The record ---------------------------------------------------------------------------

void Moments::noteTyped(KeyStroke key) {
    // service() sets this flag while it feeds logged inputs back, so a replayed key is not
    // recorded a second time.
    if (typingRecord_) {
        return;
    }
    const InputStamp at = machine_.inputStamp();
    // A new input changes the run from here on, so keyframes from this point no longer belong to
    // it, and the newest moment falls back to now.
    if (log_.add({LoggedInput::Kind::key, at, key, 0})) {
        keyframes_.dropFrom(at);
        furthest_ = at;
    }
}

void Moments::noteSpeed(double framesPerSecond) {
    if (typingRecord_) {
        return;
    }
    const InputStamp at = machine_.inputStamp();
    if (log_.add({LoggedInput::Kind::speed, at, {}, framesPerSecond})) {
        keyframes_.dropFrom(at);
        furthest_ = at;
    }
}

bool Moments::keysMayCome() const {
    return log_.keysMayComeAt(machine_.inputStamp());
}

std::vector<LoggedInput> Moments::inputsBefore(const Moment& moment) const {
    if (moment.kind == Moment::Kind::point) {
        return log_.before(moment.stamp);
    }
    // Everything up to the frame's copy, its service point included.
    InputStamp copied = machine_.inputStamp();
    // Only the last keptCopies copies are remembered; for an older frame the current stamp stands
    // in.
    for (const auto& [frame, stamp] : recentCopies_) {
        if (frame == moment.frame && stamp.timeNs >= 0) {
            copied = stamp;
        }
    }
    return log_.before({copied.timeNs, copied.ordinal + 1});
}

void Moments::service(Machine& machine) {
    typingRecord_ = true;
    const InputStamp at = machine.inputStamp();
    while (const LoggedInput* input = log_.due(at)) {
        // Copied before replayed() moves the log on, as input points into the log.
        const LoggedInput entry = *input;
        log_.replayed();
        if (entry.kind == LoggedInput::Kind::key) {
            machine.typeKey(entry.key);
        } else {
            machine.setFramesPerSecond(entry.framesPerSecond);
        }
    }
    typingRecord_ = false;
}

void Moments::frameCopied(Machine& machine, uint64_t frame) {
    // A ring: frame N overwrites frame N - keptCopies. The flag below lets the next
    // atServicePoint() settle frame moments.
    recentCopies_[frame % keptCopies] = {frame, machine.inputStamp()};
    frameCopiedSince_ = true;
}

TimeNs Moments::nextEventTime(const Machine&) const {
    return log_.nextTime();
}

// ---- The program's points ---------------------------------------------------------------------

void Moments::atFrameLoopTop() {
    const uint64_t frames = machine_.framesCopied();
    if (!keepsKeyframes_ || mode_ == Mode::holding ||
        keyframes_.holds(frames, machine_.inputStamp())) {
        return;
    }
    const int latest = keyframes_.latestWithFrames(frames);
    // With no keyframe found one is taken at once; otherwise only when keyframeIntervalNs of
    // machine time has passed since the one found.
    if (latest < 0 || machine_.now() - keyframes_.place(latest).timeNs >= keyframeIntervalNs) {
        keyframes_.take(machine_, program_);
    }
}

void Moments::atServicePoint() {
    const InputStamp at = machine_.inputStamp();
    // A replay or a filmed stretch covers time already run, so only live running moves the newest
    // moment, which bounds jumpBy().
    if (mode_ == Mode::live) {
        furthest_ = std::max(furthest_, at);
    }
    if (mode_ == Mode::seeking && target_->kind == Moment::Kind::point && at >= target_->stamp) {
        arrive();
    }
    callWaiters(Moment::Kind::point);
    // Frame moments are settled only after a copy, and after arrive(), so that waiters for the
    // target find the machine live again.
    if (frameCopiedSince_) {
        frameCopiedSince_ = false;
        if (mode_ == Mode::seeking && target_->kind == Moment::Kind::frame &&
            machine_.framesCopied() >= target_->frame) {
            arrive();
        }
        callWaiters(Moment::Kind::frame);
    }
    if (mode_ == Mode::filming) {
        film_.atServicePoint(machine_);
        // The stretch has been run to its end; holdShowingPast() keeps the machine at this service
        // point until the rewind ends or needs an earlier stretch.
        if (machine_.now() >= stretchToNs_) {
            mode_ = Mode::holding;
            holdShowingPast();
        }
    }
}

void Moments::afterFrontends() {
    // Going unseen changes which frontends are called, so it waits until they have been served. It
    // must precede the throw, which leaves this function.
    if (unseenPending_) {
        unseenPending_ = false;
        machine_.setUnseen(true);
    }
    if (jumpPending_) {
        throw MomentJump{};
    }
}

// Returns true when the program must start from power-on, false when it goes on from a keyframe.
bool Moments::resumeAfterJump() {
    jumpPending_ = false;
    // A copy made before the jump must not count as a frame reached after it.
    frameCopiedSince_ = false;
    // Earlier than any stamp of a run, so a start from power-on replays the whole log.
    InputStamp lastKept{-1, 0};
    const bool fromStart = restoreKeyframe_ < 0;
    if (fromStart) {
        restorePowerOn();
    } else {
        keyframes_.restore(restoreKeyframe_, machine_, program_);
        lastKept = keyframes_.place(restoreKeyframe_).lastStamp;
    }
    log_.replayAfter(lastKept);
    if (KeyTakeListener* listener = machine_.keyboard().takeListener()) {
        listener->putBack(lastKept);
    }
    return fromStart;
}

void Moments::atProgramEnd() {
    // The program ended during a seek or rewind, so the frontends are brought back to show the
    // end. A second call finds the mode ended and keeps endedBeforeTarget_.
    if (mode_ != Mode::live && mode_ != Mode::ended) {
        endedBeforeTarget_ = target_.has_value();
        machine_.setUnseen(false);
    }
    mode_ = Mode::ended;
    target_.reset();
    rewindHeld_ = false;
}

// ---- Seeks ------------------------------------------------------------------------------------

bool Moments::ahead(const Moment& moment) const {
    // Strictly ahead: with 100 frames copied, frame 100 counts as passed and is reached by going
    // back.
    if (moment.kind == Moment::Kind::frame) {
        return machine_.framesCopied() < moment.frame;
    }
    return moment.stamp > machine_.inputStamp();
}

// An empty string means that the seek is under way, not that it has arrived. A refusal returns its
// reason before any state changes.
std::string Moments::reach(Moment moment, Reach how) {
    if (mode_ == Mode::ended || machine_.programEnd().terminating()) {
        return "the run has ended";
    }
    if (whyNoSeek) {
        if (std::string why = whyNoSeek(); !why.empty()) {
            return why;
        }
    }
    const int keyframe = moment.kind == Moment::Kind::frame
                             ? keyframes_.latestBeforeFrame(moment.frame)
                             : keyframes_.latestBefore(moment.stamp);
    // A keyframe between here and a later target saves running the gap. At 10 s with a target at
    // 60 s, a keyframe at 55 s is restored and 5 s are run; with the latest at 8 s, the run simply
    // goes on from 10 s.
    const bool keyframeAhead =
        keyframe >= 0 && keyframes_.place(keyframe).lastStamp > machine_.inputStamp();
    const bool forward = !started_ || (ahead(moment) && (keyframe < 0 || !keyframeAhead));
    if (!forward && keyframe < 0 && !powerOn_) {
        return "the run's start was not kept";
    }
    target_ = moment;
    how_ = how;
    mode_ = Mode::seeking;
    if (!forward) {
        jumpTo(keyframe);
    }
    if (how.unseen) {
        if (started_) {
            unseenPending_ = true;
        } else {
            machine_.setUnseen(true);
        }
    }
    return {};
}

// A negative index means the power-on state. Nothing is restored until afterFrontends() throws.
void Moments::jumpTo(int keyframe) {
    restoreKeyframe_ = keyframe;
    jumpPending_ = true;
}

std::string Moments::jumpBy(TimeNs deltaNs) {
    if (mode_ != Mode::live) {
        return mode_ == Mode::ended ? "the run has ended" : "a jump is under way";
    }
    const TimeNs now = machine_.now();
    // A jump back stops at 0: from 3 s, -5 s gives 0. A jump forward stops at the newest moment:
    // from 10 s, +5 s gives 12 s if the run has got no further.
    TimeNs target = std::max<TimeNs>(0, now + deltaNs);
    if (deltaNs > 0) {
        target = std::min(target, furthest_.timeNs);
        if (target <= now) {
            return "this is the newest moment of the run";
        }
    }
    return reach(Moment::at({target, 0}), Reach{true, machine_.runMode() == RunMode::paused});
}

void Moments::arrive() {
    const Moment moment = *target_;
    target_.reset();
    mode_ = Mode::live;
    if (how_.unseen) {
        // Seen again first, so that the loop below reaches the frontends that were left out while
        // unseen.
        machine_.setUnseen(false);
        machine_.showMomentNow();
        pictureMoment_ = moment;
        for (Frontend* frontend : machine_.frontends()) {
            frontend->momentReached(machine_);
        }
    }
    if (how_.holdPaused) {
        machine_.setRunMode(RunMode::paused);
    }
}

void Moments::whenReached(Moment moment, std::function<void(Machine&)> call) {
    waiters_.push_back({moment, std::move(call)});
}

void Moments::callWaiters(Moment::Kind kind) {
    if (waiters_.empty()) {
        return;
    }
    const uint64_t frames = machine_.framesCopied();
    const InputStamp at = machine_.inputStamp();
    // The due waiters leave the list before any is called, because a call may add another through
    // whenReached().
    std::vector<Waiter> due;
    std::erase_if(waiters_, [&](Waiter& waiter) {
        const Moment& m = waiter.moment;
        const bool reached =
            m.kind == kind && (kind == Moment::Kind::frame ? frames >= m.frame : at >= m.stamp);
        if (reached) {
            due.push_back(std::move(waiter));
        }
        return reached;
    });
    for (Waiter& waiter : due) {
        waiter.call(machine_);
    }
}

// ---- The rewind -------------------------------------------------------------------------------

std::string Moments::startRewind() {
    if (mode_ != Mode::live || !started_) {
        return mode_ == Mode::ended ? "the run has ended" : "a jump is under way";
    }
    if (whyNoSeek) {
        if (std::string why = whyNoSeek(); !why.empty()) {
            return why;
        }
    }
    rewindHeld_ = true;
    // Negative until the first stretch is filmed, so the time spent on filming it does not count
    // as rewinding.
    hostStartNs_ = -1;
    showFromNs_ = machine_.now();
    rewindFrom_ = machine_.inputStamp();
    shownPicture_.reset();
    shownFilmMoment_.reset();
    unseenPending_ = true;
    beginStretch(machine_.now());
    return {};
}

void Moments::endRewind() {
    // Only a request: the loop in holdShowingPast() sees it and resumes the run from the picture
    // shown.
    rewindHeld_ = false;
}

void Moments::beginStretch(TimeNs toNs) {
    stretchToNs_ = toNs;
    int keyframe = keyframes_.count() - 1;
    // The keyframe must lie strictly before the stretch's end, or the rewind would stop moving
    // back. With keyframes at 0, 5 and 10 s, an end of 10 s films from 5 s, and the next stretch
    // from 0.
    while (keyframe >= 0 && keyframes_.place(keyframe).timeNs >= toNs) {
        --keyframe;
    }
    // Without a keyframe the run restarts from power-on, but only the last rewindStretchNs before
    // the end are filmed.
    const TimeNs fromNs = keyframe >= 0 ? keyframes_.place(keyframe).timeNs
                                        : std::max<TimeNs>(0, toNs - rewindStretchNs);
    film_.start(fromNs);
    mode_ = Mode::filming;
    how_ = Reach{};
    jumpTo(keyframe);
}

void Moments::holdShowingPast() {
    Pacer* pacer = machine_.livePacer();
    auto hostNow = [&] { return pacer != nullptr ? pacer->hostNowNs() : 0; };
    if (hostStartNs_ < 0) {
        hostStartNs_ = hostNow();
    }
    for (;;) {
        if (machine_.breakRequested()) {
            rewindHeld_ = false;
            mode_ = Mode::live;
            machine_.setUnseen(false);
            return;
        }
        // With a rewindSpeed of 2, 3 s of host time show the picture from 6 s before the start.
        // Without a pacer the host time stays 0 and so does the distance.
        const TimeNs shownNs = showFromNs_ - (hostNow() - hostStartNs_) * rewindSpeed;
        if (!rewindHeld_) {
            // Let go: the run goes on from the picture shown.
            const Moment from = shownFilmMoment_.value_or(Moment::at(rewindFrom_));
            mode_ = Mode::live;
            // The machine stands at the stretch's end, not at the picture shown, so a seek takes
            // it there. If that is refused, the run goes on from here, seen again.
            if (!reach(from, Reach{true, false}).empty()) {
                machine_.setUnseen(false);
            }
            return;
        }
        // A film that begins at 0 has nothing before it, so its pictures stay until the rewind is
        // let go.
        if (shownNs < film_.fromNs() && film_.fromNs() > 0) {
            beginStretch(film_.fromNs());
            return;
        }
        if (const FilmPicture* picture = film_.shownAt(shownNs);
            picture != nullptr && picture->picture != shownPicture_) {
            shownPicture_ = picture->picture;
            shownFilmMoment_ = picture->moment;
            pictureMoment_ = picture->moment;
            machine_.display().show(picture->picture);
        }
        // All attached frontends are served, since frontends() leaves some out while unseen and
        // this loop depends on them for the release or a break.
        for (Frontend* frontend : machine_.attachedFrontends()) {
            frontend->service(machine_);
        }
        if (pacer != nullptr) {
            pacer->whileShowing(machine_);
        }
    }
}

// ---- The display's moment ---------------------------------------------------------------------

void Moments::notePictureTaken() {
    // In the frame loop the picture of frame N is the VGA's from its copy on.
    const uint64_t frames = machine_.framesCopied();
    // After 120 copies in mode 13h this names frame 120; in another mode, or before the first
    // copy, it names the current service point.
    pictureMoment_ = machine_.vga().mode() == 0x13 && frames > 0
                         ? Moment::afterFrame(frames)
                         : Moment::at(machine_.inputStamp());
}

Moment Moments::shownMoment() const {
    return pictureMoment_;
}

}  // namespace pc
