// Where the window puts each mode's picture, and the recording's nearest-neighbour scale.
#include "platform/host/display_scaling.h"

#include <gtest/gtest.h>

namespace {

using host::DisplayRect;
using host::Scaling;

TEST(DisplayRect, EveryModeAtFourByThreeCentred) {
    struct Case {
        int imageWidth;
        int outputWidth;
        int outputHeight;
        Scaling scaling;
        DisplayRect expected;
    };
    const Case cases[] = {
        // Whole multiples of the width; 320x200 and 640x480 fill a 1280x960 window alike.
        {320, 1280, 960, Scaling::integer, {0, 0, 1280, 960}},
        {640, 1280, 960, Scaling::integer, {0, 0, 1280, 960}},
        {320, 1000, 700, Scaling::integer, {180, 110, 640, 480}},
        {320, 1000, 760, Scaling::integer, {20, 20, 960, 720}},
        {640, 1000, 700, Scaling::integer, {180, 110, 640, 480}},
        {640, 1280, 1024, Scaling::integer, {0, 32, 1280, 960}},
        {320, 1920, 1080, Scaling::integer, {320, 60, 1280, 960}},
        // The 720x400 text screen: one multiple, 720x540, where it fits.
        {720, 1280, 960, Scaling::integer, {280, 210, 720, 540}},
        {720, 1920, 1080, Scaling::integer, {240, 0, 1440, 1080}},
        {720, 700, 500, Scaling::integer, {17, 0, 666, 500}},
        // Too small for one multiple: aspect scaling instead.
        {640, 500, 400, Scaling::integer, {0, 12, 500, 375}},
        {320, 300, 300, Scaling::integer, {0, 37, 300, 225}},
        // Aspect: the largest 4:3 area, wide or tall windows.
        {320, 1000, 700, Scaling::aspect, {33, 0, 933, 700}},
        {640, 800, 800, Scaling::aspect, {0, 100, 800, 600}},
        {640, 1280, 1024, Scaling::aspect, {0, 32, 1280, 960}},
    };
    for (const Case& c : cases) {
        const DisplayRect r =
            host::displayRect(c.imageWidth, c.outputWidth, c.outputHeight, c.scaling);
        EXPECT_EQ(r, c.expected) << c.imageWidth << " in " << c.outputWidth << "x" << c.outputHeight
                                 << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        EXPECT_LE(r.x + r.width, c.outputWidth);
        EXPECT_LE(r.y + r.height, c.outputHeight);
    }
    EXPECT_EQ(host::displayRect(0, 100, 100, Scaling::integer), DisplayRect{});
    EXPECT_EQ(host::displayRect(320, 0, 100, Scaling::aspect), DisplayRect{});
}

TEST(DisplayOptions, ScalingAndSizeText) {
    EXPECT_EQ(host::parseScaling("integer"), Scaling::integer);
    EXPECT_EQ(host::parseScaling("aspect"), Scaling::aspect);
    EXPECT_FALSE(host::parseScaling("Integer"));
    EXPECT_FALSE(host::parseScaling(""));
    EXPECT_EQ(host::parsePixelSize("1280x960"), (host::PixelSize{1280, 960}));
    EXPECT_EQ(host::parsePixelSize("1x16384"), (host::PixelSize{1, 16384}));
    for (const char* bad : {"", "x", "1280", "1280x", "x960", "0x960", "1280x0", "-5x10",
                            "1280X960", "1280x960x", "16385x10", "99999999999x1", " 10x10"}) {
        EXPECT_FALSE(host::parsePixelSize(bad)) << bad;
    }
}

TEST(ScaleNearest, DoublesAcrossAndStretchesTo4By3) {
    // 4x5 picture with a distinct colour per pixel, to 8x12 as 320x200 goes to 640x480.
    pc::DisplayImage image;
    image.width = 4;
    image.height = 5;
    for (int i = 0; i < 20; ++i) {
        image.rgb.insert(image.rgb.end(),
                         {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(200 - i)});
    }
    std::vector<uint8_t> out;
    host::scaleNearest(image, 8, 12, out);
    ASSERT_EQ(out.size(), 8u * 12 * 3);
    // Rows 0..11 take source rows by their centres: 2.4 output rows per source row.
    const int sourceRow[12] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4};
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int source = sourceRow[y] * 4 + x / 2;
            EXPECT_EQ(out[static_cast<std::size_t>((y * 8 + x) * 3)], source) << x << "," << y;
            EXPECT_EQ(out[static_cast<std::size_t>((y * 8 + x) * 3 + 2)], 200 - source);
        }
    }
    // The same size is a copy; an empty picture gives black.
    host::scaleNearest(image, 4, 5, out);
    EXPECT_EQ(out, image.rgb);
    host::scaleNearest(pc::DisplayImage{}, 2, 2, out);
    EXPECT_EQ(out, std::vector<uint8_t>(12, 0));
}

TEST(ScaleNearest, TheTextScreenNarrowsByDroppingEachCellsNinthDot) {
    // Two 9-dot cells in a row, each dot numbered 0..8, to 16 columns as 720 goes to 640.
    pc::DisplayImage image;
    image.width = 18;
    image.height = 1;
    for (int i = 0; i < 18; ++i) {
        image.rgb.insert(image.rgb.end(), {static_cast<uint8_t>(i % 9), 0, 0});
    }
    std::vector<uint8_t> out;
    host::scaleNearest(image, 16, 1, out);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(out[static_cast<std::size_t>(x) * 3], x % 8) << x;
    }
}

}  // namespace
