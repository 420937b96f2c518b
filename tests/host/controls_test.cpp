// The controls beyond the keyboard: what each types (by the program's wait), the gamepad's
// buttons and sticks with their dead zone, and the typematic repeat in machine time.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "platform/host/control_keys.h"
#include "tests/support/test_machine.h"

namespace {

using host::ActionInput;
using host::Control;
using host::ControlKeys;
using host::ControlSet;
using host::HeldSet;
using host::HostAction;
using host::PadAxis;
using host::PadButton;
using host::PadState;
using pc::InputWait;

// Turns each control into a bit by using its enumerator value as the index. The order of the list
// is lost, so a test that needs an order of presses must make separate hold calls.
ControlSet only(std::initializer_list<Control> controls) {
    ControlSet set;
    for (Control c : controls) {
        set.set(static_cast<std::size_t>(c));
    }
    return set;
}

// Host actions held, with the controls.
HeldSet acting(std::initializer_list<HostAction> actions, ControlSet controls = {}) {
    // Starts from the controls and adds the action bits. A plain ControlSet converts to a HeldSet
    // in the same way wherever a test passes only(...) straight to hold.
    HeldSet held(controls);
    for (HostAction a : actions) {
        held.actions.set(static_cast<std::size_t>(a));
    }
    return held;
}

struct Typed {
    // Machine time at the moment the typed callback ran, not the time at which the repeat fell
    // due.
    pc::TimeNs atNs;
    uint16_t word;
    bool operator==(const Typed&) const = default;
};

// Services keys every millisecond of machine time up to untilMs, recording what they type.
struct Rig {
    // Each Rig has its own machine and clock starting at time 0, so the expected times below can
    // be written as absolute values.
    testing_support::TestMachine t;
    ControlKeys keys;
    std::vector<Typed> typed;
    std::vector<ActionInput> hostPressed;

    Rig() {
        // The callback captures this, so a Rig must stay where it was built: a copy or a move
        // would go on recording into the old object. The control that caused the word is ignored,
        // since the tests compare words and times.
        keys.typed = [this](std::optional<Control>, uint16_t word) {
            typed.push_back({t.machine.now(), word});
        };
    }
    // The end is exclusive: runUntilMs(1000) from 0 services at 0, 1, ... 999 ms and leaves the
    // clock at 1000. A hold or release made after it returns is therefore first seen by the
    // service at 1000 ms of the next run.
    void runUntilMs(int64_t untilMs) {
        while (t.machine.now() < untilMs * pc::nsPerMs) {
            for (const ActionInput action : keys.service(t.machine)) {
                hostPressed.push_back(action);
            }
            // No program reads the keyboard here, so what was typed is thrown away after every
            // step. The record in typed is what the tests look at, and words left waiting must not
            // influence later steps.
            t.machine.keyboard().clear();
            t.machine.clock().advanceTo(t.machine.now() + pc::nsPerMs);
        }
    }
};

// The control is let go at 1000 ms and the run goes on to 2000, so a repeat that outlived the
// release would show up as an extra entry.
TEST(ControlKeys, AHeldControlRepeatsAsAPcKeyboardDoesInMachineTime) {
    Rig rig;
    rig.keys.hold(0, only({Control::up}));
    rig.runUntilMs(1000);
    rig.keys.hold(0, {});
    rig.runUntilMs(2000);
    // At once, after 500 ms, then every 1/10.9 s (checked to the millisecond of servicing).
    std::vector<Typed> expected;
    for (pc::TimeNs at : {pc::TimeNs{0}, 500 * pc::nsPerMs}) {
        expected.push_back({at, 0x4800});
    }
    // Five repeats fit before the release: the fifth is due at about 500 + 5 * 91.7 = 959 ms, the
    // sixth only at about 1050.
    for (int i = 1; i <= 5; ++i) {
        const pc::TimeNs due = 500 * pc::nsPerMs + i * host::typematicPeriodNs;
        // Rounds the due time up to the next whole millisecond, because a repeat is typed by the
        // first service at or after it. The first one, due at about 591.7 ms, is recorded at 592.
        expected.push_back({(due + pc::nsPerMs - 1) / pc::nsPerMs * pc::nsPerMs, 0x4800});
    }
    EXPECT_EQ(rig.typed, expected);
    EXPECT_NEAR(1e9 / static_cast<double>(host::typematicPeriodNs), 10.9, 0.001);
}

// A held key of the keyboard repeats as the PC's typematic does: only the key pressed last,
// until it is let go; letting go of another key changes nothing.
TEST(ControlKeys, AHeldKeyboardKeyRepeatsAsThePcsTypematicTheLastPressedOnly) {
    constexpr uint16_t up = 0x4800;
    constexpr uint16_t left = 0x4B00;
    Rig rig;
    rig.keys.pressKey(pc::Key::up, pc::KeyStroke::word(up));
    rig.runUntilMs(1000);
    // Up is still down at this point. The new press takes the repeat over from it and starts its
    // own 500 ms delay.
    rig.keys.pressKey(pc::Key::left, pc::KeyStroke::word(left));
    rig.runUntilMs(1800);
    // Lets go of a key that no longer repeats. Left must keep its rhythm through this until its
    // own release at 2000 ms.
    rig.keys.releaseKey(pc::Key::up);
    rig.runUntilMs(2000);
    rig.keys.releaseKey(pc::Key::left);
    rig.runUntilMs(3000);
    std::vector<Typed> expected;
    // Up's span ends at 1000 ms, where Left is pressed, and not at 1800 where Up is let go. The
    // gap between the two is what proves that the older key stays silent.
    for (const auto& [word, fromMs, untilMs] :
         {std::tuple{up, 0, 1000}, std::tuple{left, 1000, 2000}}) {
        expected.push_back({fromMs * pc::nsPerMs, word});
        for (pc::TimeNs due = (fromMs + 500) * pc::nsPerMs; due < untilMs * pc::nsPerMs;
             due += host::typematicPeriodNs) {
            expected.push_back({(due + pc::nsPerMs - 1) / pc::nsPerMs * pc::nsPerMs, word});
        }
    }
    EXPECT_EQ(rig.typed, expected);
    // Seven words for each key: the press, the one after 500 ms and five repeats. The count guards
    // against the loop above building too short a list.
    EXPECT_EQ(rig.typed.size(), 14u);
    // With no key held and no press waiting there is nothing left to wake up for.
    EXPECT_EQ(rig.keys.nextEventTime(), pc::never);
}

TEST(ControlKeys, HeldControlsRepeatTogetherAndTwoSourcesOfOneCountOnce) {
    Rig rig;
    rig.keys.hold(0, only({Control::up}));
    // Source 7 holds Up as well as Left. Up is already down from source 0, so this adds a press of
    // Left and leaves Up's repeat as it was.
    rig.keys.hold(7, only({Control::up, Control::left}));
    rig.runUntilMs(1000);
    EXPECT_EQ(rig.keys.held(), only({Control::up, Control::left}));
    std::map<uint16_t, int> counts;
    for (const Typed& t : rig.typed) {
        ++counts[t.word];
    }
    // Seven is the count for one held control in 1000 ms, so Up was not typed twice for its two
    // sources. Unlike keyboard keys, both controls repeat side by side.
    EXPECT_EQ(counts, (std::map<uint16_t, int>{{0x4800, 7}, {0x4B00, 7}}));
    // Unplugged: what it alone held is let go; the other source still holds Up.
    rig.keys.drop(7);
    EXPECT_EQ(rig.keys.held(), only({Control::up}));
}

TEST(ControlKeys, ATapBetweenTwoServicesTypesOnceAndRepeatsNothing) {
    Rig rig;
    rig.keys.hold(0, only({Control::z}));
    // Let go before any service has run. The press has to be remembered by itself, because the set
    // of held controls is already empty when service first looks.
    rig.keys.hold(0, {});
    // The waiting press is due at once, so a caller that sleeps until the next event does not
    // sleep through the tap.
    EXPECT_EQ(rig.keys.nextEventTime(), 0);
    rig.runUntilMs(2000);
    EXPECT_EQ(rig.typed, (std::vector<Typed>{{0, 0x2C7A}}));
    EXPECT_EQ(rig.keys.nextEventTime(), pc::never);
}

TEST(ControlKeys, EverySourceIsTypedInTheOrderItCameWithinOneServiceInterval) {
    constexpr uint16_t x = 0x2D78;
    constexpr uint16_t z = 0x2C7A;
    constexpr uint16_t a = 0x1E61;
    constexpr uint16_t up = 0x4800;
    struct Case {
        const char* what;
        // Runs before the single service call, so everything it does falls within one interval and
        // no machine time passes between its steps.
        std::function<void(ControlKeys&)> input;
        std::vector<uint16_t> words;
        // What is still held after the service, which can differ from what was typed: a tap types
        // a word and leaves nothing down.
        ControlSet downAfter;
    };
    const Case cases[] = {
        {"X then Z from two sources, against the table's order",
         [](ControlKeys& k) {
             // The order comes from two separate calls, as one set holding both bits could not say
             // which was first.
             k.hold(1, only({Control::x}));
             k.hold(2, only({Control::z}));
         },
         {x, z},
         only({Control::x, Control::z})},
        {"a tap of X, then Z from the same source",
         [](ControlKeys& k) {
             k.hold(0, only({Control::x}));
             k.hold(0, {});
             k.hold(0, only({Control::z}));
             k.hold(0, {});
         },
         {x, z},
         {}},
        {"a control, then a keyboard key",
         [](ControlKeys& k) {
             k.hold(0, only({Control::z}));
             k.typeKey(pc::KeyStroke::word(a));
         },
         {z, a},
         only({Control::z})},
        {"a keyboard key, then a control",
         [](ControlKeys& k) {
             k.typeKey(pc::KeyStroke::word(a));
             k.hold(0, only({Control::x}));
         },
         {a, x},
         only({Control::x})},
        {"pressed, let go and pressed again: twice, and still held",
         [](ControlKeys& k) {
             k.hold(0, only({Control::up}));
             k.hold(0, {});
             // The second press must not merge with the first, although the held set looks the
             // same after both.
             k.hold(0, only({Control::up}));
         },
         {up, up},
         only({Control::up})},
        {"a second source on a held control, and one of two letting go: no press",
         [](ControlKeys& k) {
             k.hold(0, only({Control::up}));
             k.hold(1, only({Control::up}));
             k.hold(0, {});
         },
         {up},
         only({Control::up})},
        {"a pad unplugged lets go of what it held",
         [](ControlKeys& k) {
             k.hold(4, only({Control::up, Control::z}));
             // Dropping a source releases its controls but does not take back presses that were
             // still waiting to be typed.
             k.drop(4);
         },
         {up, z},
         {}},
    };
    for (const Case& c : cases) {
        Rig rig;
        c.input(rig.keys);
        // None of these inputs holds a host action, so nothing may come back to the frontend.
        EXPECT_TRUE(rig.keys.service(rig.t.machine).empty()) << c.what;
        std::vector<uint16_t> words;
        while (auto word = rig.t.machine.keyboard().take()) {
            words.push_back(*word);
        }
        EXPECT_EQ(words, c.words) << c.what;
        EXPECT_EQ(rig.keys.down(), c.downAfter) << c.what;
    }
    // The emulator's controls come back in their order too, each press once.
    Rig rig;
    rig.keys.hold(0, acting({HostAction::pause}));
    rig.keys.hold(0, {});
    rig.keys.hold(1, acting({HostAction::fastForward}));
    // Pause was let go in between, so this is a new press. It comes back after fast forward, in
    // the order of the calls and not grouped by action.
    rig.keys.hold(0, acting({HostAction::pause}));
    EXPECT_EQ(rig.keys.service(rig.t.machine),
              (std::vector<ActionInput>{
                  {HostAction::pause}, {HostAction::fastForward}, {HostAction::pause}}));
}

// The same control can give different words. padYes gives 0x1C0D alone outside a yes/no question,
// but within one it first types 0x1579, the word that Control::y types, so that the line holds an
// answer before it is ended. padNo has nothing to type outside such a question.
TEST(ControlKeys, WhatAPressTypesDependsOnWhatTheProgramWaitsFor) {
    struct Case {
        Control control;
        pc::LineKind line;  // text for no line read
        bool inLine;
        std::vector<uint16_t> words;
    };
    const Case cases[] = {
        {Control::padYes, pc::LineKind::text, false, {0x1C0D}},
        {Control::padYes, pc::LineKind::yesNo, true, {0x1579, 0x1C0D}},
        {Control::padYes, pc::LineKind::hold, true, {0x1C0D}},
        {Control::padNo, pc::LineKind::text, false, {}},
        {Control::padNo, pc::LineKind::yesNo, true, {0x316E, 0x1C0D}},
        {Control::y, pc::LineKind::yesNo, true, {0x1579}},
        {Control::anyKey, pc::LineKind::text, false, {0x3920}},
        {Control::f10, pc::LineKind::text, false, {0x4400}},
        {Control::keypadPlus, pc::LineKind::text, false, {0x4E2B}},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Stays empty when no line is being read. It is declared after the rig, so the scope ends
        // before the scheduler it refers to is destroyed.
        std::optional<pc::Scheduler::LineReadScope> line;
        if (c.inLine) {
            line.emplace(rig.t.machine.scheduler(), c.line);
        }
        rig.keys.hold(0, only({c.control}));
        rig.keys.service(rig.t.machine);
        std::vector<uint16_t> words;
        while (auto word = rig.t.machine.keyboard().take()) {
            words.push_back(*word);
        }
        EXPECT_EQ(words, c.words) << host::controlInfo(c.control).name;
    }
    // The emulator's controls type nothing and come back to the frontend, once a press.
    Rig rig;
    rig.keys.hold(3, acting({HostAction::pause}, only({Control::up})));
    EXPECT_EQ(rig.keys.service(rig.t.machine), std::vector<ActionInput>{{HostAction::pause}});
    rig.runUntilMs(1000);
    // Pause was held for the whole second and was not reported again: host actions do not repeat,
    // while the Up held beside it does.
    EXPECT_TRUE(rig.hostPressed.empty());
}

TEST(PadControls, ButtonsFromHalfWayDownAndSticksPastTheirDeadZone) {
    struct Case {
        const char* what;
        std::function<void(PadState&)> set;
        HeldSet held;
    };
    const Case cases[] = {
        {"at rest", [](PadState&) {}, {}},
        {"left stick a little up", [](PadState& s) { s.axis(PadAxis::leftY) = -0.45F; }, {}},
        {"left stick up", [](PadState& s) { s.axis(PadAxis::leftY) = -0.6F; }, only({Control::up})},
        {"left stick down and right",
         [](PadState& s) {
             s.axis(PadAxis::leftY) = 0.9F;
             s.axis(PadAxis::leftX) = 0.7F;
         },
         only({Control::down, Control::right})},
        {"right stick left", [](PadState& s) { s.axis(PadAxis::rightX) = -1.0F; },
         only({Control::z})},
        {"right stick up turns nothing", [](PadState& s) { s.axis(PadAxis::rightY) = -1.0F; }, {}},
        {"d-pad up with the stick up",
         [](PadState& s) {
             // Two inputs that mean the same control give one bit, so the pad as a single source
             // cannot press Up twice.
             s.button(PadButton::dpadUp) = 1;
             s.axis(PadAxis::leftY) = -1.0F;
         },
         only({Control::up})},
        {"right trigger lightly",
         [](PadState& s) { s.button(PadButton::rightTrigger) = 0.3F; },
         {}},
        {"right trigger down", [](PadState& s) { s.button(PadButton::rightTrigger) = 0.8F; },
         acting({HostAction::fastForward})},
        {"A and B", [](PadState& s) { s.button(PadButton::a) = s.button(PadButton::b) = 1; },
         only({Control::padYes, Control::padNo})},
        {"back, start, LB, RB, X, Y",
         [](PadState& s) {
             for (PadButton b : {PadButton::back, PadButton::start, PadButton::leftShoulder,
                                 PadButton::rightShoulder, PadButton::x, PadButton::y}) {
                 s.button(b) = 1;
             }
         },
         acting({HostAction::pause}, only({Control::f10, Control::z, Control::x,
                                           Control::keypadMinus, Control::keypadPlus}))},
    };
    for (const Case& c : cases) {
        // A fresh state is a pad at rest, so a case sets just the inputs it is about.
        PadState state;
        c.set(state);
        EXPECT_EQ(host::padControls(state), c.held) << c.what;
    }
}

TEST(ControlTable, NamesAreUniqueAndTheAnswersShowOnlyWhileTheProgramWaitsForThem) {
    std::set<std::string_view> names;
    for (const host::ControlInfo& info : host::controlTable()) {
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        // Looks the name up again, so names can be used as keys for finding a control.
        EXPECT_EQ(host::controlNamed(info.name), info.control);
    }
    // Collects the names shown during one kind of wait. Controls that repeat, and F10, are left
    // out, which leaves those that answer a wait.
    const auto shown = [](InputWait wait) {
        std::set<std::string_view> on;
        for (const host::ControlInfo& info : host::controlTable()) {
            if (host::shownWhile(info.shown, wait) && info.repeats == false &&
                info.control != Control::f10) {
                on.insert(info.name);
            }
        }
        return on;
    };
    using Names = std::set<std::string_view>;
    EXPECT_EQ(shown(InputWait::none), Names{});
    EXPECT_EQ(shown(InputWait::key), Names{"any key"});
    EXPECT_EQ(shown(InputWait::hold), Names{"Enter"});
    EXPECT_EQ(shown(InputWait::yesNo), (Names{"Enter", "y", "n"}));
    // Every control a gamepad reaches is in its help, once.
    std::set<std::string> inputs;
    for (const auto& [padInputs, effect] : host::padHelpRows()) {
        EXPECT_FALSE(effect.empty());
        // The insert fails on a duplicate, so two rows cannot describe the same input.
        EXPECT_TRUE(inputs.insert(padInputs).second) << padInputs;
    }
    EXPECT_EQ(inputs.size(), 13u);
}

}  // namespace
