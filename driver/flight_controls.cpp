/*
 * Turns one scan code into at most one change of the shared scene::flightState, by a single chain
 * of comparisons. A code with no branch, such as 0, changes nothing. Speed is clamped after its
 * step; the angles just accumulate here.
 */
#include "driver/flight_controls.h"

#include "driver/program_exit.h"
#include "driver/video_modes.h"
#include "scene/flight_state.h"

namespace driver {

namespace {

constexpr uint8_t scanF10 = 0x44;
constexpr uint8_t scanKeypadPlus = 0x4E;
constexpr uint8_t scanKeypadMinus = 0x4A;
constexpr uint8_t scanZ = 0x2C;
constexpr uint8_t scanX = 0x2D;
constexpr uint8_t scanUp = 0x48;
constexpr uint8_t scanDown = 0x50;
constexpr uint8_t scanLeft = 0x4B;
constexpr uint8_t scanRight = 0x4D;

// At one step per call, going from 0 to maxSpeed takes about 200,000 calls.
constexpr double speedStep = 0.00001;
constexpr double maxSpeed = 2.0;

}  // namespace

void applyFlightKey(uint8_t scanCode) {
    scene::FlightState& s = scene::flightState;
    // Only the scan code decides: Shift, Ctrl, Alt and the character are not looked at.
    if (scanCode == scanF10) {
        // Text mode is set first, because exitProgram ends the run.
        setTextMode();
        exitProgram();
    } else if (scanCode == scanKeypadPlus) {
        s.speed = s.speed + speedStep;
        if (s.speed > maxSpeed) {
            s.speed = maxSpeed;
        }
    } else if (scanCode == scanKeypadMinus) {
        s.speed = s.speed - speedStep;
        // From 0.000004 a step gives -0.000006, which becomes 0.
        if (s.speed < 0) {
            s.speed = 0;
        }
    } else if (scanCode == scanZ) {
        s.angleY = s.angleY - 3.0;
    } else if (scanCode == scanX) {
        s.angleY = s.angleY + 3.0;
    } else if (scanCode == scanUp) {
        s.angleX = s.angleX + 2.0;
    } else if (scanCode == scanDown) {
        s.angleX = s.angleX - 2.0;
    } else if (scanCode == scanLeft) {
        s.angleZ = s.angleZ + 3.0;
    } else if (scanCode == scanRight) {
        s.angleZ = s.angleZ - 3.0;
    }
}

}  // namespace driver
