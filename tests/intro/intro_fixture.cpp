/*
 * Runs intro code on a machine of its own and turns each graphics operation there into a timed
 * record. The constructor installs a global observer that appends to drawn and then calls onDrawn;
 * the destructor removes it. Keys are queued up front or pushed by a KeyAt when machine time
 * comes. drawAlone makes comparison pictures on a second machine, which the observer skips.
 */
#include "tests/intro/intro_fixture.h"

#include "config/settings.h"
#include "intro/title_sequence.h"
#include "platform/graph/graph.h"

namespace intro_test {

uint16_t keyWord(pc::Key key) {
    return pc::biosKeyWord(key, {}).value_or(0);
}

void KeyAt::service(pc::Machine& machine) {
    if (!pushed_ && machine.now() >= atNs_) {
        machine.keyboard().push(word_);
        pushed_ = true;
    }
}

pc::TimeNs KeyAt::nextEventTime(const pc::Machine&) const {
    // Once the key is pushed, atNs_ lies in the past and must no longer be announced as a coming
    // event.
    return pushed_ ? pc::never : atNs_;
}

IntroFixture::IntroFixture() {
    // Settings are global, so a divisor set by an earlier test would otherwise carry over.
    config::settings = config::defaultSettings();
    tm.machine.files().mapDrive('D', testing_support::bundledData() / "d");
    graph::setObserver([this](const graph::Operation& op) {
        if (&pc::currentMachine() != &tm.machine) {
            return;  // a comparison drawn on a machine of its own
        }
        drawn.push_back({op, std::string(op.text), tm.machine.now()});
        // Readers use the record's own copy of the text; the operation's is emptied.
        drawn.back().operation.text = {};
        if (onDrawn) {
            onDrawn(drawn.back());
        }
    });
}

IntroFixture::~IntroFixture() {
    // The observer holds a pointer to this fixture and must not outlive it.
    graph::setObserver({});
}

void IntroFixture::pressKeys(const std::vector<uint16_t>& words) {
    for (uint16_t word : words) {
        tm.machine.keyboard().push(word);
    }
}

std::optional<int> IntroFixture::runSequence() {
    return tm.run([] { intro::titleSequence(); });
}

Pixels IntroFixture::pixels() {
    const uint8_t* p = tm.machine.vga().graphicsPixels();
    return Pixels(p, p + 640 * 480);
}

Pixels drawAlone(uint16_t size, const std::vector<PlacedText>& texts) {
    testing_support::TestMachine machine;
    machine.machine.files().mapDrive('D', testing_support::bundledData() / "d");
    int16_t driver = graph::vgaDriver;
    int16_t mode = graph::vgaHiMode;
    graph::InitGraph(driver, mode, "d:\\bp\\bgi\\");
    graph::SetTextStyle(graph::triplexFont, graph::horizDir, size);
    for (const PlacedText& t : texts) {
        graph::SetColor(t.colour);
        graph::OutTextXY(t.x, t.y, t.text);
    }
    const uint8_t* p = machine.machine.vga().graphicsPixels();
    // Copied before CloseGraph leaves the graphics mode.
    Pixels result(p, p + 640 * 480);
    graph::CloseGraph();
    return result;
}

}  // namespace intro_test
