/*
 * Feeds argument lists to app::parseOptions and query strings to app::parsePageQuery, then checks
 * the app::Options or the error text that comes back; no demo runs here. Both parsers report
 * trouble through the error string, empty when the input was taken, so tests check it before they
 * read the options. The command line tests come first with accepted values, malformed ones and
 * range edges. The page tests then hold the query parser to the command line's messages and walk
 * app::optionTable() for the options a page refuses.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include "platform/pc/bios_keys.h"

namespace {

using pc::Key;

// Mixes the two spellings a value may have, "--keys=f2:F10" in one argument and "--speed max" in
// two, so both paths are taken in one parse.
TEST(Options, ParsesTheMachinesOptions) {
    const auto parsed =
        app::parseOptions({"--headless", "--speed", "max", "--keys=f2:F10", "--screenshot",
                           "f1=a.png", "--drive", "C=/tmp", "--stats", "--exit-after", "t500"});
    ASSERT_EQ(parsed.error, "");
    const app::Options& o = parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.stats);
    // The word max is stored as a rate of zero, which is why a typed "--speed 0" has to be refused
    // in the next test.
    EXPECT_EQ(o.framesPerSecond, 0.0);
    ASSERT_EQ(o.keys.size(), 1u);
    // The high byte 0x44 is the BIOS scan code of F10; the low byte is zero because the key has no
    // character.
    EXPECT_EQ(o.keys[0].keyWord, 0x4400);
    ASSERT_EQ(o.screenshots.size(), 1u);
    EXPECT_EQ(o.screenshots[0].file, "a.png");
    ASSERT_EQ(o.drives.size(), 1u);
    EXPECT_EQ(o.drives[0].first, 'C');
    // The end moment is optional, so its presence is asserted before it is dereferenced below.
    ASSERT_TRUE(o.exitAfter);
    EXPECT_EQ(o.exitAfter->timeNs(), 500 * pc::nsPerMs);
}

TEST(Options, RejectsUnknownAndMalformedOptions) {
    // Some rows depend on the file system: a drive's folder and a key file are looked up while
    // parsing, so a missing one is a parse error. The rows with an option name alone cover a value
    // that never came.
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"},
        {"demo.exe"},
        {"--speed", "fast"},
        {"--speed", "0"},
        {"--speed"},
        {"--drive", "C"},
        {"--drive", "CC=/tmp"},
        {"--drive", "C=/no/such/folder"},
        {"--keys", "f1:Nokey"},
        {"--screenshot", "x.png"},
        {"--screenshot", "f1="},
        {"--exit-after", "soon"},
        {"--record-keys"},
        {"--keys", "@/no/such/file"},
        {"--console-font"},
        {"--console-font="},
    };
    for (const auto& args : bad) {
        EXPECT_NE(app::parseOptions(args).error, "") << args[0];
    }
}

// Every number of every option, just inside and just outside its range. Outside, the
// message names the option and what it takes; the launcher exits with status 2.
TEST(Options, NumbersOutsideTheirRangeAreRefusedWithTheReason) {
    // One row of the range table. The loop puts args[1] in its trace, so a row needs both the
    // option and its value.
    struct Case {
        std::vector<std::string> args;
        const char* mention;  // nullptr: accepted
    };
    // The clock counts nanoseconds in a signed 64-bit number, at most 9223372036854775807. This
    // many milliseconds times 1000000 gives 9223372036854000000, which fits; one millisecond more
    // gives 9223372036855000000, which does not.
    const std::string maxTime = "t9223372036854";
    const std::string pastTime = "t9223372036855";
    // This is 2 to the power 64, one more than an unsigned 64-bit frame counter holds; the table
    // accepts the number just below it.
    const std::string pastFrame = "f18446744073709551616";
    // Some values would slip through a careless conversion: 256 cut to eight bits is 0, a valid
    // interrupt number, so the check must come before any narrowing. Port 3D0 lies inside 100 to
    // 3F0 and is refused for another reason, the VGA's ports, hence its different mention.
    const Case cases[] = {
        {{"--speed", "0.001"}, nullptr},
        {{"--speed", "1000000"}, nullptr},
        {{"--speed", "1e-10"}, "0.001 to 1000000"},
        {{"--speed", "0.0009"}, "0.001 to 1000000"},
        {{"--speed", "1000001"}, "0.001 to 1000000"},
        {{"--speed", "-5"}, "--speed"},
        {{"--speed", "nan"}, "--speed"},
        {{"--speed", "inf"}, "--speed"},
        {{"--speed", "1e999"}, "--speed"},
        {{"--exit-after", maxTime}, nullptr},
        {{"--exit-after", pastTime}, "beyond the machine's clock"},
        {{"--exit-after", "t99999999999999999999999"}, "beyond the machine's clock"},
        {{"--exit-after", "f18446744073709551615"}, nullptr},
        {{"--exit-after", pastFrame}, "beyond the frame counter"},
        {{"--exit-after", "t-1"}, "--exit-after"},
        {{"--keys", maxTime + ":F10"}, nullptr},
        {{"--keys", pastTime + ":F10"}, "beyond the machine's clock"},
        {{"--keys", pastFrame + ":F10"}, "beyond the frame counter"},
        {{"--screenshot", maxTime + "=a.png"}, nullptr},
        {{"--screenshot", pastTime + "=a.png"}, "beyond the machine's clock"},
        {{"--screenshot", pastFrame + "=a.png"}, "beyond the frame counter"},
        {{"--window-size", "1x1"}, nullptr},
        {{"--window-size", "16384x16384"}, nullptr},
        {{"--window-size", "0x480"}, "--window-size"},
        {{"--window-size", "640x16385"}, "--window-size"},
        {{"--window-size", "99999999999x480"}, "--window-size"},
        {{"--window-size", "-640x480"}, "--window-size"},
        {{"--sound-card", "100,0,0"}, nullptr},
        {{"--sound-card", "3F0,15,3"}, nullptr},
        {{"--sound-card", "220,2,1"}, nullptr},
        {{"--sound-card", "0,7,1"}, "100 to 3F0"},
        {{"--sound-card", "3D0,7,1"}, "VGA"},
        {{"--sound-card", "FFFF,7,1"}, "100 to 3F0"},
        {{"--sound-card", "1FFFF,7,1"}, "100 to 3F0"},
        {{"--sound-card", "220,16,1"}, "0 to 15"},
        {{"--sound-card", "220,256,1"}, "0 to 15"},
        {{"--sound-card", "220,7,4"}, "0 to 3"},
        {{"--sound-card", "220,7,-1"}, "0 to 3"},
    };
    for (const Case& c : cases) {
        const auto parsed = app::parseOptions(c.args);
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        if (c.mention == nullptr) {
            EXPECT_EQ(parsed.error, "");
        } else {
            EXPECT_NE(parsed.error.find(c.mention), std::string::npos) << parsed.error;
        }
    }
}

// The page's URL query: the same options, spelled name=VALUE.
TEST(PageQuery, TakesTheLaunchersOptionsThatFitAPage) {
    // The leading question mark is optional, as the later queries without one show. The card's
    // base is read as hexadecimal, so 240 becomes 0x240.
    const auto parsed = app::parsePageQuery("?speed=max&sound-card=240,5,3&keys=t1000:KP+,f3:F10");
    ASSERT_EQ(parsed.error, "");
    const app::Options& o = parsed.options;
    EXPECT_EQ(o.framesPerSecond, 0.0);
    EXPECT_EQ(o.soundCard.base, 0x240);
    EXPECT_EQ(o.soundCard.irq, 5);
    EXPECT_EQ(o.soundCard.dma, 3);
    ASSERT_EQ(o.keys.size(), 2u);
    EXPECT_EQ(o.keys[0].keyWord, *pc::biosKeyWord(Key::keypadPlus, {}));
    EXPECT_EQ(o.keys[1].keyWord >> 8, 0x44);

    // An empty query is valid and leaves the defaults standing: 70 frames per second, a card
    // present and no scripted keys.
    const auto defaults = app::parsePageQuery("");
    ASSERT_EQ(defaults.error, "");
    EXPECT_EQ(defaults.options.framesPerSecond, 70.0);
    EXPECT_TRUE(defaults.options.soundCard.present);
    EXPECT_TRUE(defaults.options.keys.empty());

    EXPECT_EQ(app::parsePageQuery("speed=35.5").options.framesPerSecond, 35.5);
    EXPECT_FALSE(app::parsePageQuery("sound-card=none").options.soundCard.present);
    // Percent escapes decode; a plus stays a plus.
    const auto escaped = app::parsePageQuery("keys=t5%3AShift+A");
    ASSERT_EQ(escaped.error, "");
    ASSERT_EQ(escaped.options.keys.size(), 1u);
    // The escape %3A gives the colon that parts the moment from the key, so the script read is
    // t5:Shift+A.
    EXPECT_EQ(escaped.options.keys[0].keyWord, *pc::biosKeyWord(Key::a, {.shift = true}));
}

TEST(PageQuery, BadQueriesNameWhatIsWrong) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"speed=fast", "speed"},  {"speed=0", "speed"},       {"speed=", "speed"},
        {"speed=-5", "speed"},    {"speed=+5", "speed"},      {"sound-card=9", "sound-card"},
        {"keys=t1:Nope", "keys"}, {"record=x.mp4", "record"}, {"speed=%4", "percent"},
    };
    // The mention is only looked for inside the message. A plus is not turned into a space, so
    // "+5" reaches the speed check as written and is refused there.
    for (const auto& [query, mention] : cases) {
        const auto parsed = app::parsePageQuery(query);
        EXPECT_NE(parsed.error.find(mention), std::string::npos)
            << query << " gave: " << parsed.error;
    }
}

// The command line and the page's query are two spellings of one table: a value refused in
// one is refused in the other for the same reason, the option named as it was spelled.
TEST(PageQuery, RefusesWithTheCommandLinesReasons) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"speed", "1e-300"},    {"speed", "0.0000001"},
        {"speed", "0x10"},      {"speed", "fast"},
        {"speed", "1000001"},   {"speed", " 5"},
        {"sound-card", "9"},    {"sound-card", "3D0,7,1"},
        {"keys", "t1:Nope"},    {"keys", "t9223372036855:F10"},
        {"exit-after", "soon"}, {"exit-after", "f-1"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name + " " + value);
        const std::string commandLine = app::parseOptions({"--" + name, value}).error;
        ASSERT_NE(commandLine, "");
        // The messages must match to the letter once the dashes are put back, so the page's
        // message has to begin with the bare option name.
        EXPECT_EQ("--" + app::parsePageQuery(name + "=" + value).error, commandLine);
    }
    // What both take, both take alike.
    const auto page = app::parsePageQuery("speed=0.001&exit-after=t500&speed=1e3");
    ASSERT_EQ(page.error, "");
    // When an option is repeated the last value wins: 0.001 is replaced by 1e3, which is 1000.
    EXPECT_EQ(page.options.framesPerSecond, 1000.0);
    ASSERT_TRUE(page.options.exitAfter);
    EXPECT_EQ(page.options.exitAfter->timeNs(), 500 * pc::nsPerMs);
    EXPECT_NE(app::parsePageQuery("speed").error.find("speed needs N or max"), std::string::npos);
}

// Every option the page does not take is refused there, saying why; a key file too.
TEST(PageQuery, OptionsThatMakeNoSenseInAPageAreRefusedWithWhy) {
    int refused = 0;
    for (const app::OptionSpec& entry : app::optionTable()) {
        if (entry.notInPage.empty()) {
            continue;
        }
        ++refused;
        const std::string name(entry.name);
        // The value x is a dummy: the refusal must come before any look at the value, or an option
        // that takes none or wants a number would give another message.
        const std::string error = app::parsePageQuery(name + "=x").error;
        EXPECT_EQ(error, "the page does not take " + name + ": " + std::string(entry.notInPage));
    }
    // Without this floor the loop would pass even if no table entry carried a reason.
    EXPECT_GE(refused, 10);
    for (const char* query : {"audio-out=a.wav", "headless", "drive=C=/tmp", "record=x.mp4"}) {
        EXPECT_NE(app::parsePageQuery(query).error.find("the page does not take"),
                  std::string::npos)
            << query;
    }
    // The page does take keys, so this refusal hangs on the value's leading @ and not on the
    // option's table entry.
    EXPECT_NE(app::parsePageQuery("keys=@/etc/passwd").error.find("the page reads no files"),
              std::string::npos);
    // The whole sentence is compared, so letting the page take another option means changing this
    // list too.
    EXPECT_EQ(app::parsePageQuery("nope=1").error,
              "unknown option nope (the page takes speed, keys, exit-after and sound-card)");
}

}  // namespace
