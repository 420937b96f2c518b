// A gamepad's buttons in the order of the browser's standard mapping; SDL's game controller
// buttons name the same places (A is the bottom one of the four, B the right).
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

enum class PadButton : uint8_t {
    a,
    b,
    x,
    y,
    leftShoulder,
    rightShoulder,
    leftTrigger,
    rightTrigger,
    back,
    start,
    leftStick,
    rightStick,
    dpadUp,
    dpadDown,
    dpadLeft,
    dpadRight,
    guide,
    count
};

// The button as the help names it: its place, then what the common pads print on it.
std::string_view padButtonName(PadButton button);

}  // namespace host
