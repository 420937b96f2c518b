/*
 * Finds the neighbouring speed by scanning an ascending table forwards for faster and backwards
 * for slower, with no limit (zero or less) counting as the speed above its last entry.
 */
#include "platform/host/speed_steps.h"

#include <array>

namespace host {

namespace {

constexpr std::array<double, 4> limitedSteps = {35, 70, 140, 280};
constexpr double noLimit = 0;

}  // namespace

double steppedSpeed(double framesPerSecond, bool faster) {
    const bool unlimited = framesPerSecond <= 0;
    if (faster) {
        if (unlimited) {
            return noLimit;
        }
        for (double step : limitedSteps) {
            if (step > framesPerSecond) {
                return step;
            }
        }
        return noLimit;
    }
    if (unlimited) {
        return limitedSteps.back();
    }
    // From 100 the first smaller step is 70; from 35 or 20 none is smaller and the speed stays.
    for (auto step = limitedSteps.rbegin(); step != limitedSteps.rend(); ++step) {
        if (*step < framesPerSecond) {
            return *step;
        }
    }
    return framesPerSecond;
}

}  // namespace host
