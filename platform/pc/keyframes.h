// Keyframes: the whole machine and the program's declared state (program_state.h), kept at
// the frame loop's top, where the program's flow is known (nothing of it is on the stack
// but the loop), so that a run can be put back there and go on. Nothing a frame recomputes
// is kept: the program declares only what it carries from frame to frame.
//
// Memory is kept as what differs from a base: the machine's conventional memory and the
// VGA's 640x480 surface as they stood at the first keyframe, held whole; each keyframe keeps
// the 4 KiB pages that differ from them (in the scene: the frame buffer, video memory, the
// two sound buffers) and the parts' registers, packed by the codec the launcher gives
// (zlib's natively). Keyframes are kept in a ring of bounded memory: past the budget the
// oldest go, and a moment before the oldest one left is reached by running from the start.
//
// A keyframe stands between two service points: after the one stamped lastStamp, with
// `frames` frames copied. Putting one back restores every part, memory whole, the clock
// and its stamp, and the program's state; the display renders a new picture from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/pc/machine_time.h"

namespace pc {

class Machine;
class ProgramState;

// How keyframes are packed; without one they are kept as they are.
class StateCodec {
  public:
    virtual ~StateCodec() = default;
    virtual void pack(std::span<const uint8_t> in, std::vector<uint8_t>& out) const = 0;
    // Fills out exactly; false when in is not what pack made of that many bytes.
    virtual bool unpack(std::span<const uint8_t> in, std::span<uint8_t> out) const = 0;
};

struct KeyframePlace {
    uint64_t frames = 0;
    InputStamp lastStamp;
    TimeNs timeNs = 0;
};

class Keyframes {
  public:
    static constexpr std::size_t pageBytes = 4096;

    void setBudget(std::size_t bytes) { budgetBytes_ = bytes; }
    void setCodec(const StateCodec* codec) { codec_ = codec; }

    // At the frame loop's top.
    void take(Machine& machine, const ProgramState& program);
    // The latest keyframe before a frame's moment (one whose frame loop top lies before the
    // frame's copy), or at or before a service point (lastStamp before it); -1 for none.
    int latestBeforeFrame(uint64_t frame) const;
    // The latest whose frames copied are at most frames.
    int latestWithFrames(uint64_t frames) const;
    int latestBefore(InputStamp point) const;
    // Whether one stands at this place already (a replay passes the keyframes it made).
    bool holds(uint64_t frames, InputStamp lastStamp) const;
    const KeyframePlace& place(int index) const {
        return frames_[static_cast<std::size_t>(index)].place;
    }
    void restore(int index, Machine& machine, const ProgramState& program) const;
    // A new branch at a service point: the keyframes standing after it (taken when that
    // point was the old future's) go.
    void dropFrom(InputStamp point);

    int count() const { return static_cast<int>(frames_.size()); }
    // Everything kept: the base and every keyframe.
    std::size_t bytes() const { return baseBytes() + framesBytes_; }
    std::size_t baseBytes() const { return baseMemory_.size() + baseGraphics_.size(); }

  private:
    struct Keyframe {
        KeyframePlace place;
        // The pages that differ from the base: memory's, then the surface's, by number.
        std::vector<uint16_t> pages;
        // The parts' and the program's state, then the pages, unpacked.
        std::size_t stateBytes = 0;
        std::size_t unpackedBytes = 0;
        std::vector<uint8_t> packed;
        bool isPacked = false;
    };
    std::size_t keyframeBytes(const Keyframe& keyframe) const;
    void keepWithinBudget();

    std::size_t budgetBytes_ = 32u << 20;
    const StateCodec* codec_ = nullptr;
    std::vector<uint8_t> baseMemory_;
    std::vector<uint8_t> baseGraphics_;
    std::deque<Keyframe> frames_;
    std::size_t framesBytes_ = 0;
    std::vector<uint8_t> scratch_;  // reused from keyframe to keyframe
};

}  // namespace pc
