// A moment of a run: once frame N has been copied (its copy's service point and the
// frontends told of it, before the next service point: where --screenshot fN takes frame N
// and --exit-after fN ends the run), or the service point a stamp names (the first one at
// or after it, as it begins). A run is a function of its stamped inputs (scheduler.h), so a
// moment with the inputs before it is a place a run can always come back to (moments.h).
#pragma once

#include <cstdint>

#include "platform/pc/machine_time.h"

namespace pc {

struct Moment {
    enum class Kind : uint8_t { frame, point };
    Kind kind = Kind::frame;
    uint64_t frame = 0;  // a frame moment's: frames copied
    InputStamp stamp;    // a point's

    static Moment afterFrame(uint64_t frames) { return {Kind::frame, frames, {}}; }
    static Moment at(InputStamp stamp) { return {Kind::point, 0, stamp}; }
    bool operator==(const Moment&) const = default;
};

}  // namespace pc
