// A view into the library for tests and tools: a call after each drawing operation and
// palette change, so that a run can be looked at at exact points of what it draws.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace graph {

struct Operation {
    enum class Kind : uint8_t { clearDevice, line, outText, setPalette };
    Kind kind = Kind::clearDevice;
    int16_t x1 = 0;  // line: both ends; text: its corner; palette: the entry in x1
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
    uint8_t colour = 0;
    std::string_view text;
    int clippedPixels = 0;  // pixels of a line or text that fell off the screen
};

// Called after the operation has drawn; an empty function removes the observer.
void setObserver(std::function<void(const Operation&)> observer);

}  // namespace graph
