// Every moment of a run within reach: going back through it, jumping to any of its moments
// (moment.h), and the record that a saved moment is made of. A run is a function of its
// stamped inputs (scheduler.h); what makes reaching a moment fast is a keyframe near it.
//
//   the record    every input with its stamp (input_log.h), kept in every run
//   keyframes     the machine and the program's declared state at the frame loop's top,
//                 once a second of machine time, in a ring of bounded memory (keyframes.h),
//                 kept where a user can go back (keepKeyframes: the window, the page)
//   power-on      the machine as the program started on it (powerOn): a moment before
//                 the frame loop, or before the oldest keyframe, is reached by running the
//                 program again from its start (the title sequence takes milliseconds)
//   a seek        reach(moment): from the latest keyframe at or before it, or the start;
//                 a run that stands past that place leaves the program's stack by
//                 unwinding it from the service point where the seek was asked
//                 (MomentJump, as the program's end unwinds it, program_end.h): the
//                 launcher catches it, lets resumeAfterJump put the state back and enters
//                 the program again, at its start or at the frame loop's top. Then the run
//                 goes on unseen (Machine::setUnseen: the frontends that show, sound or
//                 write are told nothing, the console mirrors nothing, no pacer holds it
//                 back), the record's inputs coming again at their stamps, to the moment;
//                 there the display shows the moment's picture at once (the VGA's there),
//                 the frontends are told (Frontend::momentReached), and the run holds
//                 paused if asked
//   rewind        held: the stretch before the run's place is run again unseen from its
//                 keyframe (in the title sequence, from the start), its pictures kept
//                 (rewind_film.h), and shown backwards at twice the machine's speed, in
//                 host time, stretch after stretch; let go, the run goes on from the moment
//                 of the picture shown
//   new branch    an input that comes live while the record still holds inputs to come
//                 (after a rewind or a jump back, the run's old future) drops them, and the
//                 keyframes after it; the key record (KeyTakeListener::putBack) follows
//   waits         whenReached(moment, call): a call at the moment, in a run that goes by
//                 it (--save-moment, --start-at)
//
// Why not a keyframe everywhere: outside the frame loop the program is inside its start-up
// or the title sequence, procedures whose locals and place in the code no copy of globals
// can put back; only the frame loop's top is a place where its flow is known.
//
// Not here: what a saved moment's file says (platform/host/moment_file.h), the host's keys
// for these (the window), zlib (the launcher gives the codec).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/frontend.h"
#include "platform/pc/input_log.h"
#include "platform/pc/keyframes.h"
#include "platform/pc/moment.h"
#include "platform/pc/program_state.h"
#include "platform/pc/rewind_film.h"

namespace pc {

class Machine;

// Thrown from a service point so that the machine can be put back (see above).
struct MomentJump {};

class Moments : public Frontend {
  public:
    static constexpr TimeNs keyframeIntervalNs = nsPerSecond;
    // A rewind goes back this many times faster than the machine goes forward.
    static constexpr int rewindSpeed = 2;
    // Before the frame loop, a rewind runs stretches of this much machine time again.
    static constexpr TimeNs rewindStretchNs = nsPerSecond / 2;

    explicit Moments(Machine& machine) : machine_(machine) {}

    // ---- Set up by the launcher ----------------------------------------------------------
    // Keep keyframes, within budgetBytes (base included), packed by codec (or none).
    void keepKeyframes(std::size_t budgetBytes, const StateCodec* codec);
    bool keepsKeyframes() const { return keepsKeyframes_; }
    const Keyframes& keyframes() const { return keyframes_; }
    // Just before the program starts: the machine a run from the start begins with.
    void powerOn();
    // Why no seek may be asked now (an output written in machine time), or "".
    std::function<std::string()> whyNoSeek;

    // ---- The run's record -----------------------------------------------------------------
    InputLog& log() { return log_; }
    const InputLog& log() const { return log_; }
    ProgramState& program() { return program_; }
    // The machine's speed when the program started.
    double startFramesPerSecond() const { return startFramesPerSecond_; }
    // A key entering the machine (Machine::typeKey, a terminal's line), a speed set.
    void noteTyped(KeyStroke key);
    void noteSpeed(double framesPerSecond);
    // Whether inputs from the host are taken now: not while a rewind shows the past.
    bool takesInput() const { return mode_ != Mode::holding; }
    // While a seek stands in for the run it replays: whether a key could come now.
    bool standsIn() const { return mode_ == Mode::seeking || mode_ == Mode::filming; }
    bool keysMayCome() const;
    // The inputs before a moment the run has reached (the last few frames' copies, or any
    // service point).
    std::vector<LoggedInput> inputsBefore(const Moment& moment) const;

    // ---- The program's points ---------------------------------------------------------------
    void atFrameLoopTop();
    // At a service point, once it has its stamp: moments reached, a rewind's pictures.
    void atServicePoint();
    // At a service point, after its frontends: throws MomentJump for a seek asked there.
    void afterFrontends();
    // Where the launcher caught MomentJump: puts the state back; gives whether the program
    // starts again (else it goes on at the frame loop's top).
    bool resumeAfterJump();
    // As the program ends (before the frontends hear of it).
    void atProgramEnd();
    bool ended() const { return mode_ == Mode::ended; }
    // Whether the program ended before the moment a seek was under way to.
    bool endedBeforeMoment() const { return endedBeforeTarget_; }

    // ---- The host's requests ----------------------------------------------------------------
    // How a seek goes: unseen (a live frontend's: nothing shown or heard until the
    // moment), and holding paused there; or seen (headless outputs that begin at the
    // moment themselves, moment's wait).
    struct Reach {
        bool unseen = true;
        bool holdPaused = false;
    };
    // Reach moment; gives why not, or "".
    std::string reach(Moment moment, Reach how);
    std::string reach(Moment moment) { return reach(moment, Reach{}); }
    // Reach the moment this much machine time before or after the run's place (never past
    // the newest moment the run has reached); gives why not, or "".
    std::string jumpBy(TimeNs deltaNs);
    // The call, once, where the run reaches moment.
    void whenReached(Moment moment, std::function<void(Machine&)> call);
    // Rewind while held; gives why not, or "".
    std::string startRewind();
    void endRewind();
    bool rewinding() const {
        return rewindHeld_ || mode_ == Mode::holding || mode_ == Mode::filming;
    }
    bool seeking() const { return mode_ != Mode::live && mode_ != Mode::ended; }
    // The moment whose picture the display shows (a window's saved moment).
    Moment shownMoment() const;
    // The display took a new picture at the service point under way (retrace_latch.h).
    void notePictureTaken();

    // ---- The record's inputs, typed again at their stamps -----------------------------
    void service(Machine& machine) override;
    // A frame's moment comes once its copy is done, and is taken at the next service point.
    void frameCopied(Machine& machine, uint64_t frame) override;
    TimeNs nextEventTime(const Machine& machine) const override;
    bool takesKeys() const override { return log_.replaying(); }
    bool runsUnseen() const override { return true; }

  private:
    enum class Mode : uint8_t { live, seeking, filming, holding, ended };
    struct Snapshot {
        std::vector<uint8_t> parts;
        std::vector<uint8_t> memory;
        std::vector<uint8_t> graphics;
    };
    struct Waiter {
        Moment moment;
        std::function<void(Machine&)> call;
    };

    bool ahead(const Moment& moment) const;
    // Puts back keyframe index (or the power-on machine, -1) at the next afterFrontends,
    // or at once where the program has not begun.
    void jumpTo(int keyframe);
    void arrive();
    void callWaiters(Moment::Kind kind);
    void beginStretch(TimeNs toNs);
    void holdShowingPast();
    void restorePowerOn();

    Machine& machine_;
    Mode mode_ = Mode::live;
    bool keepsKeyframes_ = false;
    Keyframes keyframes_;
    InputLog log_;
    ProgramState program_;
    std::optional<Snapshot> powerOn_;
    double startFramesPerSecond_ = 0;
    bool started_ = false;           // the program has begun
    bool typingRecord_ = false;      // the record's own input being typed again
    bool frameCopiedSince_ = false;  // a frame copied since the last service point
    InputStamp furthest_{-1, 0};     // the newest point this branch has reached

    std::optional<Moment> target_;
    Reach how_;
    bool unseenPending_ = false;
    bool jumpPending_ = false;
    bool endedBeforeTarget_ = false;
    int restoreKeyframe_ = -1;
    std::vector<Waiter> waiters_;

    // The rewind: whether it is held, the stretch run again, the pictures shown.
    bool rewindHeld_ = false;
    RewindFilm film_;
    TimeNs stretchToNs_ = 0;
    TimeNs showFromNs_ = 0;
    TimeNs hostStartNs_ = -1;
    InputStamp rewindFrom_;
    std::shared_ptr<const IndexedImage> shownPicture_;
    std::optional<Moment> shownFilmMoment_;

    // The stamps of the last frames' copies, by frame.
    static constexpr int keptCopies = 4;
    std::array<std::pair<uint64_t, InputStamp>, keptCopies> recentCopies_{};

    // The display's picture: the moment of the service point that took it (in the frame
    // loop, of the frame it shows), or the one a seek or a rewind showed.
    Moment pictureMoment_;
};

}  // namespace pc
