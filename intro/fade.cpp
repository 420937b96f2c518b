/*
 * Fades the screen by reloading palette entries 1 to 15 while the drawn pixels stay as they are.
 * fadeOut and fadeIn move three brightness levels by one per pass, hand them to loadPalette and
 * wait; entry 0 is never loaded.
 */
#include "intro/title_sequence.h"
#include "platform/graph/graph.h"
#include "platform/timing.h"

namespace intro {

namespace {

constexpr int16_t lowTop = 32;
constexpr int16_t midTop = 48;
constexpr int16_t highTop = 63;

// Entries 1..6 and 9..15 take red, green and blue from bits 0, 1 and 2 of the entry
// number (less 8 for the bright ones) at level low or high; 7 is grey at mid, 8 at low.
void loadPalette(int16_t low, int16_t mid, int16_t high) {
    for (int16_t entry = 1; entry <= 15; ++entry) {
        if (entry == 7) {
            graph::SetRGBPalette(entry, mid, mid, mid);
        } else if (entry == 8) {
            graph::SetRGBPalette(entry, low, low, low);
        } else {
            // Entry 5 (binary 101) gets red and blue at low; entry 13, less 8, has the same bits
            // and gets them at high.
            const int16_t bits = entry < 8 ? entry : static_cast<int16_t>(entry - 8);
            const int16_t level = entry < 8 ? low : high;
            graph::SetRGBPalette(entry, (bits & 1) != 0 ? level : int16_t{0},
                                 (bits & 2) != 0 ? level : int16_t{0},
                                 (bits & 4) != 0 ? level : int16_t{0});
        }
    }
}

}  // namespace

void fadeOut(uint16_t step) {
    int16_t low = lowTop;
    int16_t mid = midTop;
    int16_t high = highTop;
    // Each level stops at 0 on its own: low after 32 passes, mid after 48, while high sets the
    // length of the loop.
    while (low > 0 || mid > 0 || high > 0) {
        loadPalette(low, mid, high);
        platform::scaledWait(step);
        low = low > 0 ? static_cast<int16_t>(low - 1) : int16_t{0};
        mid = mid > 0 ? static_cast<int16_t>(mid - 1) : int16_t{0};
        high = high > 0 ? static_cast<int16_t>(high - 1) : int16_t{0};
    }
}

void fadeIn(uint16_t step) {
    int16_t low = 0;
    int16_t mid = 0;
    int16_t high = 0;
    // All levels start together and hold at their own tops, so the dim colours settle while the
    // bright ones still rise.
    while (low < lowTop || mid < midTop || high < highTop) {
        loadPalette(low, mid, high);
        platform::scaledWait(step);
        low = low < lowTop ? static_cast<int16_t>(low + 1) : lowTop;
        mid = mid < midTop ? static_cast<int16_t>(mid + 1) : midTop;
        high = high < highTop ? static_cast<int16_t>(high + 1) : highTop;
    }
}

}  // namespace intro
