// A fresh machine with the bundled drives and the default settings, a record of what the
// graphics library drew and when, and keys for the BIOS buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graph/graph_observer.h"
#include "platform/pc/bios_keys.h"
#include "tests/support/test_machine.h"

namespace intro_test {

struct Drawn {
    graph::Operation operation;
    std::string text;
    pc::TimeNs atNs = 0;
};

// The 640x480 surface: one colour index per pixel.
using Pixels = std::vector<uint8_t>;

uint16_t keyWord(pc::Key key);

// Pushes a key into the BIOS buffer once machine time reaches atNs.
class KeyAt : public pc::Frontend {
  public:
    KeyAt(pc::TimeNs atNs, uint16_t word) : atNs_(atNs), word_(word) {}
    void service(pc::Machine& machine) override;
    pc::TimeNs nextEventTime(const pc::Machine&) const override;

  private:
    pc::TimeNs atNs_ = 0;
    uint16_t word_ = 0;
    bool pushed_ = false;
};

class IntroFixture {
  public:
    IntroFixture();
    ~IntroFixture();

    void pressKeys(const std::vector<uint16_t>& words);
    // Runs the whole title sequence; the exit status when the program ended inside it.
    std::optional<int> runSequence();
    Pixels pixels();
    // Called after each operation of the library, with what is recorded so far.
    std::function<void(const Drawn&)> onDrawn;

    testing_support::TestMachine tm;
    std::vector<Drawn> drawn;
};

// The pixels of texts drawn alone on a cleared 640x480 screen in the triplex font at size.
struct PlacedText {
    int16_t x;
    int16_t y;
    uint16_t colour;
    const char* text;
};
Pixels drawAlone(uint16_t size, const std::vector<PlacedText>& texts);

}  // namespace intro_test
