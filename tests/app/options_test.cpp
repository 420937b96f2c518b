#include "app/options.h"

#include <gtest/gtest.h>

namespace {

TEST(Options, ParsesTheMachinesOptions) {
    const auto parsed =
        app::parseOptions({"--headless", "--speed", "max", "--keys=f2:F10", "--screenshot",
                           "f1=a.png", "--drive", "C=/tmp", "--stats", "--exit-after", "t500"});
    ASSERT_EQ(parsed.error, "");
    const app::Options& o = parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.framesPerSecond, 0.0);
    ASSERT_EQ(o.keys.size(), 1u);
    EXPECT_EQ(o.keys[0].keyWord, 0x4400);
    ASSERT_EQ(o.screenshots.size(), 1u);
    EXPECT_EQ(o.screenshots[0].file, "a.png");
    ASSERT_EQ(o.drives.size(), 1u);
    EXPECT_EQ(o.drives[0].first, 'C');
    ASSERT_TRUE(o.exitAfter);
    EXPECT_EQ(o.exitAfter->value, 500u);
}

TEST(Options, RejectsUnknownAndMalformedOptions) {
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
    struct Case {
        std::vector<std::string> args;
        const char* mention;  // nullptr: accepted
    };
    const std::string maxTime = "t9223372036854";
    const std::string pastTime = "t9223372036855";
    const std::string pastFrame = "f18446744073709551616";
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

}  // namespace
