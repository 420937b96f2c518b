/*
 * Checks the way of a key from its name to the program: the BIOS word for a key with modifiers,
 * the keyboard buffer, the console reads, and the key script's text form in both directions. The
 * later tests attach frontends and a console that note what the machine says the program waits
 * for, while time is the machine's own and advances only as the program polls, reads or waits.
 * Script results are checked for an error and for their size before entries are indexed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/host/key_script.h"
#include "platform/pc/bios_keys.h"
#include "platform/services.h"
#include "tests/support/test_machine.h"

namespace {

using pc::Key;
using pc::KeyModifiers;

TEST(BiosKeys, GiveTheWordsOfTheBios) {
    struct Case {
        Key key;
        KeyModifiers modifiers;
        uint16_t word;
    };
    const KeyModifiers none{};
    // The fields are positional: shift, ctrl, alt, num lock. The loop over all modifier masks
    // further down relies on the same order.
    const KeyModifiers shift{true, false, false, false};
    const KeyModifiers ctrl{false, true, false, false};
    const KeyModifiers alt{false, false, true, false};
    const KeyModifiers numLock{false, false, false, true};
    // The high byte is the scan code and the low byte the character, 0 for a key without one.
    // Keypad 8 gives 0x4800 like the up arrow, but with num lock 0x4838, where 0x38 is '8'. Ctrl+X
    // gives 0x18, as X is the 24th letter.
    const Case cases[] = {
        {Key::f10, none, 0x4400},         {Key::f10, shift, 0x5D00},
        {Key::f10, ctrl, 0x6700},         {Key::f10, alt, 0x7100},
        {Key::f8, none, 0x4200},          {Key::z, none, 0x2C7A},
        {Key::z, shift, 0x2C5A},          {Key::x, ctrl, 0x2D18},
        {Key::up, none, 0x4800},          {Key::keypad8, none, 0x4800},
        {Key::keypad8, numLock, 0x4838},  {Key::keypad2, numLock, 0x5032},
        {Key::left, shift, 0x4B00},       {Key::keypadPlus, none, 0x4E2B},
        {Key::keypadMinus, none, 0x4A2D}, {Key::minus, none, 0x0C2D},
        {Key::equals, shift, 0x0D2B},     {Key::enter, none, 0x1C0D},
        {Key::escape, none, 0x011B},      {Key::y, none, 0x1579},
        {Key::space, none, 0x3920},       {Key::digit1, alt, 0x7800},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::biosKeyWord(c.key, c.modifiers), c.word) << static_cast<int>(c.key);
    }
}

TEST(KeyboardBuffer, HoldsFifteenKeysAndDropsFurtherOnes) {
    pc::KeyboardBuffer buffer;
    for (uint16_t i = 1; i <= 20; ++i) {
        // Pushes 16 to 20 must report failure and leave the first fifteen as they were, which the
        // takes below confirm in order.
        EXPECT_EQ(buffer.push(i), i <= 15);
    }
    for (uint16_t i = 1; i <= 15; ++i) {
        EXPECT_EQ(buffer.take(), i);
    }
    EXPECT_FALSE(buffer.take());
}

TEST(ReadKey, AnExtendedKeyReadsAsZeroThenItsScanCode) {
    testing_support::TestMachine t;
    // 0x4800 has a zero low byte and so takes two reads, 0 and then 0x48. 0x1E61 has a character
    // and takes one, which makes three reads for two keys.
    t.machine.keyboard().push(0x4800);
    t.machine.keyboard().push(0x1E61);
    EXPECT_TRUE(platform::consoleKeyPressed());
    EXPECT_EQ(platform::consoleReadKey(), 0);
    EXPECT_TRUE(platform::consoleKeyPressed());
    EXPECT_EQ(platform::consoleReadKey(), 0x48);
    EXPECT_EQ(platform::consoleReadKey(), 'a');
    EXPECT_FALSE(platform::consoleKeyPressed());
}

TEST(KeyScript, ParsesEntriesAndRejectsBadOnes) {
    const auto good = host::parseKeyScript("f1:Up,t1500:Shift+F10,f20:kp-,t0:a,f3:Ctrl+Alt+X");
    ASSERT_EQ(good.error, "");
    ASSERT_EQ(good.keys.size(), 5u);
    EXPECT_EQ(good.keys[0].keyWord, 0x4800);
    EXPECT_EQ(good.keys[1].when.kind, host::When::Kind::time);
    EXPECT_EQ(good.keys[1].when.timeNs(), 1500 * pc::nsPerMs);
    EXPECT_EQ(good.keys[1].keyWord, 0x5D00);
    EXPECT_EQ(good.keys[2].keyWord, 0x4A2D);
    EXPECT_EQ(good.keys[3].keyWord, 0x1E61);
    // In turn: no colon, an unknown kind of time, no number, an unknown key, an empty entry
    // between commas, a negative time, and no key after the colon.
    for (const char* bad : {"f1", "x1:Up", "f:Up", "f1:Nope", "f1:Up,,f2:Up", "t-1:Up", "f1:"}) {
        EXPECT_NE(host::parseKeyScript(bad).error, "") << bad;
    }
}

// A recorded key's time is exact to the nanosecond and names the service point at that
// time; written the same way back, and the old whole milliseconds mean what they meant.
TEST(KeyScript, TimesAreExactToTheNanosecondAndTheServicePoint) {
    struct Case {
        const char* when;
        pc::TimeNs ns;
        uint32_t ordinal;
        const char* written;
    };
    // The part after the point is a fraction of a millisecond with up to six digits: 1000.734512
    // ms is 1,000,000,000 + 734,512 ns. The number after the slash is the service point; 0 is the
    // default and is left out when written.
    const Case cases[] = {
        {"t1000", 1000 * pc::nsPerMs, 0, "t1000"},
        {"t1000.734512/2", 1'000'734'512, 2, "t1000.734512/2"},
        {"t1000.5", 1'000'500'000, 0, "t1000.5"},
        {"t0.000001/0", 1, 0, "t0.000001"},
        {"t12/3", 12 * pc::nsPerMs, 3, "t12/3"},
    };
    for (const Case& c : cases) {
        const auto when = host::parseWhen(c.when);
        ASSERT_TRUE(when) << c.when;
        EXPECT_EQ(when->timeNs(), c.ns) << c.when;
        EXPECT_EQ(when->ordinal, c.ordinal) << c.when;
        EXPECT_EQ(host::whenText(*when), c.written) << c.when;
    }
    // Seven decimals would be finer than a nanosecond, frames take neither a fraction nor a
    // service point, and 99999999999 does not fit the 32-bit ordinal.
    for (const char* bad :
         {"t1.0000001", "t1.", "t1/", "t1/x", "t1.5.5", "f1.5", "f1/2", "t.5", "t1/99999999999"}) {
        std::string why;
        EXPECT_FALSE(host::parseWhen(bad, &why)) << bad;
        EXPECT_NE(why, "") << bad;
    }
    // A time is reached at a later time, or at its own time from its service point on.
    const host::When at = *host::parseWhen("t5/1");
    EXPECT_FALSE(at.reachedAt({5 * pc::nsPerMs, 0}));
    EXPECT_TRUE(at.reachedAt({5 * pc::nsPerMs, 1}));
    // The ordinal counts only at the exact time: one nanosecond later, service point 0 is enough
    // although the entry names 1.
    EXPECT_TRUE(at.reachedAt({5 * pc::nsPerMs + 1, 0}));
}

TEST(KeyScript, TakesLineEndsPauseAndKeyWordsAsAFileHoldsThem) {
    // Line ends separate entries as commas do. Empty lines, surrounding blanks and one comma
    // before a line end are accepted, while two commas there make an empty entry, which is refused
    // below.
    const auto file = host::parseKeyScript("t1200:Space\r\n\nf5:Up,\n  f6:0x2c7A  \nf9:Pause\n");
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.keys.size(), 4u);
    EXPECT_EQ(file.keys[0].keyWord, 0x3920);
    EXPECT_EQ(file.keys[1].keyWord, 0x4800);
    EXPECT_EQ(file.keys[2].keyWord, 0x2C7A);
    EXPECT_TRUE(file.keys[3].pauseKey);
    EXPECT_FALSE(file.keys[2].pauseKey);
    // A key word needs exactly four hex digits, and Pause takes no modifiers.
    for (const char* bad : {"f1:0x12", "f1:0x12345", "f1:Shift+Pause", "f1:Up,,\nf2:Up"}) {
        EXPECT_NE(host::parseKeyScript(bad).error, "") << bad;
    }
}

TEST(KeyScript, AnEndEntryIsNoKeyAndCommentsAreLeftOut) {
    const auto file = host::parseKeyScript("# a flight\nf5:Up  # pitch\nt20:END,f812:end #x\n");
    ASSERT_EQ(file.error, "");
    // End entries stay in the list in their place, marked by a flag, so the size counts them too.
    ASSERT_EQ(file.keys.size(), 3u);
    EXPECT_FALSE(file.keys[0].end);
    EXPECT_TRUE(file.keys[1].end);
    EXPECT_EQ(file.keys[1].when.kind, host::When::Kind::time);
    EXPECT_TRUE(file.keys[2].end);
    EXPECT_EQ(host::keyScriptEnd(file.keys[2].when), "f812:end");
    // The last one is cut at the '#', which leaves "f1:" without a key.
    for (const char* bad : {"f1:Shift+end", "f1:ends", "end", "f1:# not yet"}) {
        EXPECT_NE(host::parseKeyScript(bad).error, "") << bad;
    }
}

TEST(KeyScript, EveryKeyWordIsWrittenAsAnEntryThatGivesItBack) {
    int words = 0;
    for (int k = 0; k < static_cast<int>(Key::count); ++k) {
        for (int m = 0; m < 16; ++m) {
            // The 16 values of m run through every mix of the four modifiers, one bit each: m = 5
            // is shift with alt.
            const KeyModifiers modifiers{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0};
            const auto word = pc::biosKeyWord(static_cast<Key>(k), modifiers);
            if (!word) {
                continue;
            }
            ++words;
            const std::string entry = host::keyScriptEntry(host::When::frame(7), *word);
            const auto parsed = host::parseKeyScript(entry);
            ASSERT_EQ(parsed.error, "") << entry;
            ASSERT_EQ(parsed.keys.size(), 1u) << entry;
            EXPECT_EQ(parsed.keys[0].keyWord, *word) << entry;
            EXPECT_EQ(parsed.keys[0].when.value, 7u) << entry;
        }
    }
    // Guards against a loop that passes because nearly every combination was skipped. It counts
    // combinations, not distinct words.
    EXPECT_GT(words, 300);
    // Names where there are names: the grey arrows' rather than the keypad's.
    struct Case {
        uint16_t word;
        const char* entry;
    };
    // 0x4800 belongs to both the up arrow and keypad 8, so the writer has to choose one name. A
    // word it has no name for is written in hex, which the parser takes back.
    const Case cases[] = {{0x4800, "t25:Up"},      {0x2C5A, "t25:Shift+Z"}, {0x4E2B, "t25:KP+"},
                          {0x7100, "t25:Alt+F10"}, {0x1C0D, "t25:Enter"},   {0x1A5B, "t25:0x1A5B"}};
    for (const Case& c : cases) {
        EXPECT_EQ(host::keyScriptEntry(host::When::milliseconds(25), c.word), c.entry);
    }
}

// A frontend that types a key at a given machine time and notes what the program waits
// for at each service point.
class TypesAt : public pc::Frontend {
  public:
    TypesAt(pc::TimeNs atNs, uint16_t word) : atNs_(atNs), word_(word) {}
    void service(pc::Machine& machine) override {
        // Noted before the key is typed, so the entry for that service point still shows the wait
        // which the key is about to end.
        waits.push_back(machine.inputWait());
        if (!typed_ && machine.now() >= atNs_) {
            typed_ = true;
            machine.typeKey(pc::KeyStroke::word(word_));
        }
    }
    pc::TimeNs nextEventTime(const pc::Machine&) const override {
        // Gives the machine a time to advance to while the program waits; once the key is typed
        // there is nothing more to wait for.
        return typed_ ? pc::never : atNs_;
    }
    std::vector<pc::InputWait> waits;

  private:
    pc::TimeNs atNs_;
    uint16_t word_;
    bool typed_ = false;
};

TEST(PauseKey, HoldsTheProgramUntilTheNextKeyWhichItDrops) {
    testing_support::TestMachine t;
    TypesAt typist(2 * pc::nsPerSecond, 0x3920);
    t.machine.addFrontend(&typist);
    t.machine.typeKey(pc::KeyStroke::pauseKey());
    // The next service point holds until the key; the key ends the hold and is gone.
    EXPECT_FALSE(platform::biosKeyWaiting());
    // The single poll above took the full two seconds: it was held until the typist's key, then
    // found the buffer empty because that key was dropped.
    EXPECT_GE(t.machine.now(), 2 * pc::nsPerSecond);
    EXPECT_FALSE(t.machine.bios().paused());
    EXPECT_EQ(t.machine.keyboard().count(), 0);
    EXPECT_NE(std::count(typist.waits.begin(), typist.waits.end(), pc::InputWait::key), 0);
    // Without a pause a key goes into the buffer.
    t.machine.typeKey(pc::KeyStroke::word(0x3920));
    EXPECT_TRUE(platform::biosKeyWaiting());
}

// A console that notes what the machine says the program waits for at each line read.
class WaitNotingConsole : public pc::KeptConsole {
  public:
    explicit WaitNotingConsole(pc::Machine& machine) : machine_(machine) {}
    Input takeLine(std::string& line) override {
        // Noted inside the read, because the wait is back to none once the read has returned.
        waits.push_back(machine_.inputWait());
        return KeptConsole::takeLine(line);
    }
    std::vector<pc::InputWait> waits;

  private:
    pc::Machine& machine_;
};

TEST(InputWait, TellsAKeyWaitAYesNoPromptTheHoldAndALineRead) {
    testing_support::TestMachine t;
    WaitNotingConsole console(t.machine);
    t.machine.setConsole(&console);
    // What a line answers is told by the code that reads it, whatever the screen shows.
    platform::consoleWrite("Continue y/n ?");
    platform::consoleReadLine(platform::LineKind::yesNo);
    platform::consoleWriteLine("Program Stopped! Press Enter To Continue.");
    platform::consoleReadLine(platform::LineKind::hold);
    // The same prompt as the first, but read without a kind: it must count as a plain line, not as
    // a yes/no question.
    platform::consoleWrite("Continue y/n ?");
    platform::consoleReadLine();
    EXPECT_EQ(console.waits,
              (std::vector{pc::InputWait::yesNo, pc::InputWait::hold, pc::InputWait::line}));
    EXPECT_EQ(t.machine.inputWait(), pc::InputWait::none);

    // A poll loop for a key is a key wait until the key comes; the next work ends it.
    TypesAt typist(pc::nsPerSecond, 0x3920);
    t.machine.addFrontend(&typist);
    while (!platform::consoleKeyPressed()) {
    }
    EXPECT_EQ(typist.waits.back(), pc::InputWait::key);
    platform::consoleReadKey();
    // Taking the key alone does not add an entry to the list; this wait passes service points at
    // which the typist can note that no input is awaited.
    platform::biosWait(1000);
    EXPECT_EQ(typist.waits.back(), pc::InputWait::none);
}

}  // namespace
