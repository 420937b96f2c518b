// The launcher's options for the window and the recording.
#include <gtest/gtest.h>

#include "app/options.h"

namespace {

TEST(WindowAndRecordOptions, Parse) {
    // Covers both ways to give a value, "--scaling=aspect" and "--record run.mkv".
    // --record-lossless stands before --record on purpose: the pair must work in that order too.
    const auto parsed =
        app::parseOptions({"--window-size", "1000x700", "--scaling=aspect", "--fullscreen",
                           "--record-lossless", "--record", "run.mkv"});
    ASSERT_EQ(parsed.error, "");
    const app::Options& o = parsed.options;
    // The size is optional, so its presence is asserted before it is dereferenced; the same goes
    // for the recording below.
    ASSERT_TRUE(o.window.size);
    EXPECT_EQ(*o.window.size, (host::PixelSize{1000, 700}));
    EXPECT_EQ(o.window.scaling, host::Scaling::aspect);
    EXPECT_TRUE(o.window.fullscreen);
    ASSERT_TRUE(o.record);
    EXPECT_EQ(o.record->file, "run.mkv");
    EXPECT_TRUE(o.record->lossless);

    // An empty argument list must leave size and recording unset, not filled with default values.
    const auto defaults = app::parseOptions({});
    EXPECT_EQ(defaults.options.window.scaling, host::Scaling::automatic);
    EXPECT_FALSE(defaults.options.window.size);
    EXPECT_FALSE(defaults.options.window.fullscreen);
    EXPECT_FALSE(defaults.options.record);
}

TEST(WindowAndRecordOptions, BadValuesNameTheOption) {
    // Each case pairs arguments with a text the error must contain. An option with its value
    // missing stands last in its list. The final case expects ".mkv", the ending that lossless
    // recording needs, where demo.mp4 was given.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--window-size", "big"}, "--window-size"},
        {{"--window-size"}, "--window-size"},
        {{"--scaling", "smooth"}, "--scaling"},
        {{"--record"}, "--record"},
        {{"--record", "demo.txt"}, "--record"},
        {{"--record-lossless"}, "--record-lossless"},
        {{"--record-lossless", "--record", "demo.mp4"}, ".mkv"},
    };
    for (const auto& [args, mention] : cases) {
        const auto parsed = app::parseOptions(args);
        EXPECT_NE(parsed.error.find(mention), std::string::npos)
            << args.front() << ": \"" << parsed.error << "\"";
    }
}

}  // namespace
