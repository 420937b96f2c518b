// The recording's sound track: the card's timeline on a fixed grid from machine time 0.
#include "platform/host/record/sound_track.h"

#include <gtest/gtest.h>

namespace {

constexpr pc::TimeNs us = pc::nsPerUs;
constexpr uint8_t q = 0x80;  // silence

TEST(SoundTrack, SilenceBeforeTheFirstSampleThenTheCardsSamplesUnchanged) {
    host::SoundTrack track(125 * us);
    std::vector<uint8_t> out;
    // A block starting 1.1 ms in (between grid points), then one that continues it.
    track.add(std::vector<uint8_t>{1, 2, 3}, 1100 * us, 125 * us, out);
    track.add(std::vector<uint8_t>{4, 5}, 1100 * us + 3 * 125 * us, 125 * us, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{q, q, q, q, q, q, q, q, q, 1, 2, 3, 4, 5}));
    EXPECT_EQ(track.endNs(), 14 * 125 * us);
}

TEST(SoundTrack, PausesBecomeSilenceAndNothingIsWrittenTwice) {
    host::SoundTrack track(100 * us);
    std::vector<uint8_t> out;
    track.add(std::vector<uint8_t>{1, 2}, 0, 100 * us, out);
    track.silenceUntil(450 * us, out);  // the card was idle: grid points 200, 300, 400
    track.add(std::vector<uint8_t>{7, 8, 9}, 600 * us, 100 * us, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, q, q, q, q, 7, 8, 9}));
    // Samples for a stretch the track already holds are left out, the rest go on.
    out.clear();
    track.add(std::vector<uint8_t>{20, 21, 22, 23}, 700 * us, 100 * us, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{22, 23}));
    out.clear();
    track.silenceUntil(500 * us, out);
    track.add(std::vector<uint8_t>{}, 2000 * us, 100 * us, out);
    EXPECT_TRUE(out.empty());
}

TEST(SoundTrack, AnotherRateIsTakenByNearestNeighbour) {
    host::SoundTrack track(100 * us);
    std::vector<uint8_t> out;
    // Half the track's rate: each sample twice; then double: every other one.
    track.add(std::vector<uint8_t>{1, 2}, 0, 200 * us, out);
    track.add(std::vector<uint8_t>{3, 4, 5, 6}, 400 * us, 50 * us, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 2, 2, 3, 5}));
}

}  // namespace
