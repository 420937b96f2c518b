// A saved moment's text: written and read back to the same moment, read by the key script
// parser as its keys, and bad text refused with the line named.
#include <gtest/gtest.h>

#include "platform/host/moment_file.h"

namespace {

// The sample both halves of the round trip work from. Its inputs stand in time order, and the test
// below counts on their number and positions.
host::SavedMoment aMoment() {
    host::SavedMoment m;
    // The time is large and ends in uneven digits, so that a loss of precision in the text would
    // show: 61'234'567'891 with order number 2 is written as t61234.567891/2, six digits after the
    // point.
    m.moment = host::When::time({61'234'567'891, 2});
    m.framesPerSecond = 35;
    m.soundCard = {.present = true, .base = 0x240, .irq = 5, .dma = 3};
    m.keysEnded = pc::InputStamp{61'000'000'000, 0};
    // The second path holds a space, a percent sign and a control character, which a line of plain
    // text can't simply carry as they are. It is also the absent file, with size and checksum
    // zero.
    m.files = {{"C:\\SetupC.ini", true, 609, 0x0ff1bea5}, {"C:\\Odd Name%\x01.cfg", false, 0, 0}};
    using Kind = pc::LoggedInput::Kind;
    // The first two keys share one time and differ only in the second number, 0 and 1, so their
    // order survives only if that number is written too. The speed entry between the keys has no
    // key of its own.
    m.inputs = {{Kind::key, {1'000'000'000, 0}, pc::KeyStroke::word(0x3920), 0},
                {Kind::key, {1'000'000'000, 1}, pc::KeyStroke::pauseKey(), 0},
                {Kind::speed, {2'500'000'001, 0}, {}, 0},
                {Kind::key, {60'475'643'008, 3}, pc::KeyStroke::word(0x4800), 0},
                {Kind::key, {60'500'000'000, 0}, pc::KeyStroke::word(0x1234), 0}};
    return m;
}

TEST(MomentFile, WrittenAndReadBackAsItWas) {
    const host::SavedMoment m = aMoment();
    const std::string text = host::momentText(m);
    const host::MomentParse back = host::parseMoment(text);
    // The generated text is the failure message, since the parser's error names a line in it.
    ASSERT_EQ(back.error, "") << text;
    EXPECT_EQ(host::whenText(back.moment.moment), "t61234.567891/2");
    EXPECT_EQ(back.moment.framesPerSecond, 35);
    EXPECT_EQ(back.moment.soundCard.base, 0x240);
    EXPECT_EQ(back.moment.soundCard.irq, 5);
    EXPECT_EQ(back.moment.soundCard.dma, 3);
    EXPECT_EQ(back.moment.keysEnded, m.keysEnded);
    EXPECT_EQ(back.moment.files, m.files);
    // Fatal, because the loop indexes both lists by the same i.
    ASSERT_EQ(back.moment.inputs.size(), m.inputs.size());
    for (std::size_t i = 0; i < m.inputs.size(); ++i) {
        EXPECT_EQ(back.moment.inputs[i].kind, m.inputs[i].kind) << i;
        EXPECT_EQ(back.moment.inputs[i].at, m.inputs[i].at) << i;
        EXPECT_EQ(back.moment.inputs[i].key.keyWord, m.inputs[i].key.keyWord) << i;
        EXPECT_EQ(back.moment.inputs[i].key.pause, m.inputs[i].key.pause) << i;
        EXPECT_EQ(back.moment.inputs[i].framesPerSecond, m.inputs[i].framesPerSecond) << i;
    }
    // The key script reads the same text as the moment's keys (its fields are comments).
    const host::KeyScriptParse keys = host::parseKeyScript(text);
    ASSERT_EQ(keys.error, "");
    // Of the five inputs one is a speed change, which the key script doesn't count as a key, so
    // four remain: index 1 is the pause key and index 3 the word 0x1234.
    ASSERT_EQ(keys.keys.size(), 4u);
    EXPECT_TRUE(keys.keys[1].pauseKey);
    EXPECT_EQ(keys.keys[3].keyWord, 0x1234);
    // Without a card, at no speed limit.
    host::SavedMoment none = m;
    // Only the present flag is cleared; the port and the other numbers stay set in the struct, and
    // the card must still read back as absent.
    none.soundCard.present = false;
    none.framesPerSecond = 0;
    const auto noneBack = host::parseMoment(host::momentText(none));
    ASSERT_EQ(noneBack.error, "");
    EXPECT_FALSE(noneBack.moment.soundCard.present);
    EXPECT_EQ(noneBack.moment.framesPerSecond, 0);
}

TEST(MomentFile, BadTextIsRefusedWithItsLine) {
    const std::string head = "# taedquen moment\n";
    const std::string fields = "#: moment f300\n#: speed 70\n#: sound-card 220,7,1\n";
    struct Case {
        std::string text;
        std::string error;  // a part of it
    };
    // Errors about a field that is missing altogether are matched without a line number. The
    // moment itself may be given as a frame, f300, but keys, keys-end and later speed changes must
    // use t times, so the same f form is refused there.
    const Case cases[] = {
        {"", "empty"},
        {"t1000:Space\n", "line 1: not a saved moment"},
        {head + "#: speed 70\n#: sound-card 220,7,1\n", "no #: moment fN line"},
        {head + "#: moment f300\n#: sound-card 220,7,1\n", "no #: speed N line"},
        {head + "#: moment f300\n#: speed 70\n", "no #: sound-card"},
        {head + fields + "#: moment f301\n", "line 5: a second moment"},
        {head + fields + "#: speed 35\n", "line 5: a second starting speed"},
        {head + "#: moment f30x\n", "line 2:"},
        {head + fields + "#: colour red\n", "line 5: unknown field \"colour\""},
        {head + fields + "#: speed fast\n", "line 5: speed takes N or max"},
        {head + fields + "#: speed 140 from f200\n", "line 5: \"f200\" is no machine time"},
        {head + "#: moment f300\n#: speed 70\n#: sound-card 90,7,1\n",
         "line 4: sound-card \"90,7,1\""},
        {head + fields + "#: sound-card none\n", "line 5: a second sound-card"},
        {head + fields + "#: keys-end f10\n", "line 5: \"f10\" is no machine time"},
        {head + fields + "#: file C:\\x.ini 12\n", "line 5: file takes a DOS path"},
        {head + fields + "#: file C:\\x%4.ini absent\n", "line 5: file takes a DOS path"},
        {head + fields + "#: file C:\\x.ini 12 crc32:xyz\n", "line 5: file takes a DOS path"},
        {head + fields + "f100:Up\n", "line 5: a moment's keys stand at machine times"},
        {head + fields + "t100:end\n", "line 5: a moment's keys stand at machine times"},
        {head + fields + "t100:Nope\n", "line 5: unknown key \"Nope\""},
        {head + fields + "#:\n", "line 5: a field line names its field"},
    };
    for (const Case& c : cases) {
        const host::MomentParse parsed = host::parseMoment(c.text);
        // No expected part is empty, so a text that was wrongly accepted, with an empty error,
        // fails here as well.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos)
            << "text:\n"
            << c.text << "error: " << parsed.error;
    }
    // Blank lines, comments and CR LF line ends are fine.
    const auto fine = host::parseMoment(head + "\r\n# a note\r\n" + fields + "\nt1000:Space\n");
    EXPECT_EQ(fine.error, "");
}

}  // namespace
