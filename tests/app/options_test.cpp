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
    };
    for (const auto& args : bad) {
        EXPECT_NE(app::parseOptions(args).error, "") << args[0];
    }
}

}  // namespace
