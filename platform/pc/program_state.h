// The program's own state as the machine keeps it in a keyframe (keyframes.h): the
// globals that the program's modules declare once (platform::declareState), each plain
// data that a copy of its bytes puts back. What a module leaves undeclared it must not
// change after the frame loop begins (the models and the setup read at start-up), or must
// recompute before it reads it in every frame (the projected points); and nothing declared
// may point outside itself or the machine's memory, which a keyframe puts back too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pc/state_bytes.h"

namespace pc {

class ProgramState {
  public:
    // Again for the same bytes is no second declaration (a program run anew declares again).
    void declare(void* data, std::size_t bytes);
    std::size_t bytes() const;

    void save(StateWriter& out) const;
    void restore(StateReader& in) const;

  private:
    struct Region {
        void* data = nullptr;
        std::size_t bytes = 0;
    };
    std::vector<Region> regions_;
};

}  // namespace pc
