#include <gtest/gtest.h>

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
    const KeyModifiers shift{true, false, false, false};
    const KeyModifiers ctrl{false, true, false, false};
    const KeyModifiers alt{false, false, true, false};
    const KeyModifiers numLock{false, false, false, true};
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
        EXPECT_EQ(buffer.push(i), i <= 15);
    }
    for (uint16_t i = 1; i <= 15; ++i) {
        EXPECT_EQ(buffer.take(), i);
    }
    EXPECT_FALSE(buffer.take());
}

TEST(ReadKey, AnExtendedKeyReadsAsZeroThenItsScanCode) {
    testing_support::TestMachine t;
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
    EXPECT_EQ(good.keys[1].when.value, 1500u);
    EXPECT_EQ(good.keys[1].keyWord, 0x5D00);
    EXPECT_EQ(good.keys[2].keyWord, 0x4A2D);
    EXPECT_EQ(good.keys[3].keyWord, 0x1E61);
    for (const char* bad : {"f1", "x1:Up", "f:Up", "f1:Nope", "f1:Up,,f2:Up", "t-1:Up", "f1:"}) {
        EXPECT_NE(host::parseKeyScript(bad).error, "") << bad;
    }
}

}  // namespace
