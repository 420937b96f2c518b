// Where the window puts each mode's picture, and the recording's nearest-neighbour scale.
#include "platform/host/display_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using host::DisplayRect;
using host::Scaling;

// Integer scaling takes the largest whole multiple of the image width whose 4:3 height also fits.
// For 320 in 1000x700, three times gives 960x720, which is too tall, so two times gives 640x480,
// centred at (360 / 2, 220 / 2) = (180, 110). Odd remainders round down: 320x240 in 641x479 sits
// at (160, 119).
TEST(DisplayRect, EveryModeAtFourByThreeCentred) {
    struct Case {
        int imageWidth;
        int outputWidth;
        int outputHeight;
        Scaling scaling;
        DisplayRect expected;
    };
    // The automatic cases stand on both sides of the limit of a third. A width of 720 in 1000
    // leaves 280 empty and keeps its multiple; 640 in 1000 leaves 360, so the picture becomes
    // 933x700 by aspect.
    const Case cases[] = {
        // Whole multiples of the width; 320x200 and 640x480 fill a 1280x960 window alike.
        {320, 1280, 960, Scaling::integer, {0, 0, 1280, 960}},
        {640, 1280, 960, Scaling::integer, {0, 0, 1280, 960}},
        {320, 1000, 700, Scaling::integer, {180, 110, 640, 480}},
        {320, 1000, 760, Scaling::integer, {20, 20, 960, 720}},
        {640, 1000, 700, Scaling::integer, {180, 110, 640, 480}},
        {640, 1280, 1024, Scaling::integer, {0, 32, 1280, 960}},
        {320, 1920, 1080, Scaling::integer, {320, 60, 1280, 960}},
        {320, 641, 479, Scaling::integer, {160, 119, 320, 240}},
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
        // Automatic: whole multiples while they leave at most a third of the width empty...
        {320, 1280, 960, Scaling::automatic, {0, 0, 1280, 960}},
        {320, 1000, 760, Scaling::automatic, {20, 20, 960, 720}},
        {320, 1920, 1080, Scaling::automatic, {320, 60, 1280, 960}},
        {720, 1920, 1080, Scaling::automatic, {240, 0, 1440, 1080}},
        {720, 1000, 700, Scaling::automatic, {140, 80, 720, 540}},
        {640, 700, 1200, Scaling::automatic, {30, 360, 640, 480}},
        // ... else the largest 4:3 area.
        {320, 641, 479, Scaling::automatic, {1, 0, 638, 479}},
        {640, 1000, 700, Scaling::automatic, {33, 0, 933, 700}},
        {720, 1280, 960, Scaling::automatic, {0, 0, 1280, 960}},
        {640, 1920, 500, Scaling::automatic, {627, 0, 666, 500}},
        {320, 300, 300, Scaling::automatic, {0, 37, 300, 225}},
    };
    for (const Case& c : cases) {
        const DisplayRect r =
            host::displayRect(c.imageWidth, c.outputWidth, c.outputHeight, c.scaling);
        EXPECT_EQ(r, c.expected) << c.imageWidth << " in " << c.outputWidth << "x" << c.outputHeight
                                 << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        // Rounding must not push the picture past the right or bottom edge of the output.
        EXPECT_LE(r.x + r.width, c.outputWidth);
        EXPECT_LE(r.y + r.height, c.outputHeight);
    }
    // Without a picture or without a window there is nothing to place, and the result is the empty
    // rectangle, not a division by zero.
    EXPECT_EQ(host::displayRect(0, 100, 100, Scaling::integer), DisplayRect{});
    EXPECT_EQ(host::displayRect(320, 0, 100, Scaling::aspect), DisplayRect{});
}

// The names are matched exactly, case included. A size is two numbers from 1 to 16384 with a small
// x between them and nothing before or after.
TEST(DisplayOptions, ScalingAndSizeText) {
    EXPECT_EQ(host::parseScaling("auto"), Scaling::automatic);
    EXPECT_EQ(host::parseScaling("integer"), Scaling::integer);
    EXPECT_EQ(host::parseScaling("aspect"), Scaling::aspect);
    EXPECT_FALSE(host::parseScaling("Integer"));
    EXPECT_FALSE(host::parseScaling(""));
    EXPECT_EQ(host::parsePixelSize("1280x960"), (host::PixelSize{1280, 960}));
    EXPECT_EQ(host::parsePixelSize("1x16384"), (host::PixelSize{1, 16384}));
    // The last but one is too large for a 32-bit int and has to be refused, not wrapped round to
    // some size that looks valid.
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
    // Red counts up while blue counts down from 200, so a pixel taken from the wrong place or with
    // its channels swapped does not match.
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
            // Four pixels to a source row, and two output columns to a source column. At x 3, y 5
            // the source is 2 * 4 + 1 = 9.
            const int source = sourceRow[y] * 4 + x / 2;
            EXPECT_EQ(out[static_cast<std::size_t>((y * 8 + x) * 3)], source) << x << "," << y;
            EXPECT_EQ(out[static_cast<std::size_t>((y * 8 + x) * 3 + 2)], 200 - source);
        }
    }
    // The same size is a copy; an empty picture gives black.
    host::scaleNearest(image, 4, 5, out);
    EXPECT_EQ(out, image.rgb);
    host::scaleNearest(pc::DisplayImage{}, 2, 2, out);
    // Two by two pixels of three bytes make 12. The buffer still held the larger picture from the
    // call before, so it must be resized as well as cleared.
    EXPECT_EQ(out, std::vector<uint8_t>(12, 0));
}

// Columns are taken from their left edges, not from their centres as the rows are: x * 18 / 16,
// rounded down. Column 7 gives 7.9 and so dot 7, and column 8 gives 9, the first dot of the next
// cell. Sampling by centres would take dot 5 for column 4 and so lose dot 4 from the middle of a
// character.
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

// The window's framebuffer: the same pixels as scaleNearest, as 32-bit XRGB, and only
// what changed written again.
namespace {

// Red follows the pixel's index, wrapping at 256, and green counts the wraps, so neighbouring
// pixels differ. Blue is the same everywhere, which lets a test change it and know that the pixel
// is new.
pc::DisplayImage numberedImage(int width, int height, int seed) {
    pc::DisplayImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) {
        image.rgb.insert(image.rgb.end(), {static_cast<uint8_t>(i + seed),
                                           static_cast<uint8_t>(i / 256), static_cast<uint8_t>(7)});
    }
    return image;
}

// A target whose rows are longer than its pixels: 12 bytes of padding follow each row, so code
// that takes the pitch for width * 4, or writes past a row's end, is caught.
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::size_t pitch = 0;
    std::vector<uint8_t> bytes;
    Framebuffer(int w, int h) : width(w), height(h), pitch(static_cast<std::size_t>(w) * 4 + 12) {
        bytes.assign(pitch * static_cast<std::size_t>(h), 0xEE);  // the rows' padding shows
    }
    // Writes just the given bands, which are in source pixels, and returns the rectangles filled,
    // which are in framebuffer pixels. Bytes outside them keep what earlier calls left there.
    std::vector<host::DisplayRect> draw(const pc::DisplayImage& image,
                                        std::vector<host::PictureBand> bands) {
        std::vector<host::DisplayRect> filled;
        host::scaleNearestXrgb(image, width, height, bytes.data(), pitch, bands, filled);
        return filled;
    }
    std::vector<host::DisplayRect> drawWhole(const pc::DisplayImage& image) {
        // A band is first row, end row, first column, end column, with both ends exclusive.
        return draw(image, {{0, image.height, 0, image.width}});
    }
    // An x equal to width gives the start of the row's padding, which the padding check relies on.
    const uint8_t* at(int x, int y) const {
        return bytes.data() + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * 4;
    }
};

struct ScaleCase {
    int imageWidth, imageHeight, width, height;
};
// Wider and taller (320x200 into a window), at one multiple, narrower (the text screen's
// 720 into 640), and lower.
constexpr ScaleCase scaleCases[] = {
    {4, 5, 8, 12}, {4, 5, 4, 5}, {7, 3, 10, 9}, {18, 2, 16, 3}, {9, 6, 5, 4},
};

TEST(ScaleNearestXrgb, TheSamePixelsAsScaleNearestAndNothingPastEachRow) {
    for (const ScaleCase& c : scaleCases) {
        SCOPED_TRACE(std::to_string(c.imageWidth) + "x" + std::to_string(c.imageHeight) + " to " +
                     std::to_string(c.width) + "x" + std::to_string(c.height));
        const pc::DisplayImage image = numberedImage(c.imageWidth, c.imageHeight, 0);
        std::vector<uint8_t> rgb;
        host::scaleNearest(image, c.width, c.height, rgb);
        Framebuffer framebuffer(c.width, c.height);
        const auto filled = framebuffer.drawWhole(image);
        EXPECT_EQ(filled, (std::vector<host::DisplayRect>{{0, 0, c.width, c.height}}));
        // Mismatches are counted and checked once per case, so a broken scaler gives one failure
        // and not one for every pixel.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* expected =
                    rgb.data() + (static_cast<std::size_t>(y) * c.width + x) * 3;
                const uint8_t* got = framebuffer.at(x, y);  // little-endian 0x00RRGGBB
                // The bytes in memory are blue, green, red and a zero, while scaleNearest stores
                // red first; hence the crossed indices.
                wrong += got[0] == expected[2] && got[1] == expected[1] && got[2] == expected[0] &&
                                 got[3] == 0
                             ? 0
                             : 1;
            }
            for (int pad = 0; pad < 12; ++pad) {
                wrong += framebuffer.at(c.width, y)[pad] == 0xEE ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    Framebuffer black(3, 2);
    black.drawWhole(pc::DisplayImage{});
    // The buffer began as 0xEE, so zeros show that black was really written, even though the band
    // of an empty picture covers no rows.
    EXPECT_EQ(black.at(2, 1)[0] | black.at(2, 1)[1] | black.at(0, 0)[3], 0);
}

TEST(ScaleNearestXrgb, OnlyTheChangedBandsAreWrittenAndTheyMakeTheNewPicture) {
    const pc::DisplayImage before = numberedImage(9, 6, 0);
    // Changes at the corners, two touching rows, and one row alone.
    pc::DisplayImage after = before;
    const auto change = [&](int x, int y) {
        // Alters a single byte of the pixel, blue from 7 to 99, so the comparison has to look at
        // every channel.
        after.rgb[(static_cast<std::size_t>(y) * 9 + x) * 3 + 2] = 99;
    };
    change(0, 0);
    change(4, 2);
    change(1, 3);
    change(8, 5);
    std::vector<host::PictureBand> bands;
    host::changedBands(before, after, bands);
    // Rows 2 and 3 touch and become one band, whose columns span both changes: 1 to 4, end 5. The
    // unchanged rows 1 and 4 keep the three bands apart.
    EXPECT_EQ(bands, (std::vector<host::PictureBand>{{0, 1, 0, 1}, {2, 4, 1, 5}, {5, 6, 8, 9}}));
    // The vector still holds three bands here, so the call must clear it, not append to it.
    host::changedBands(before, before, bands);
    EXPECT_TRUE(bands.empty());
    host::changedBands(before, after, bands);

    // The same size, larger, narrower and smaller. At a width of 8 the last of the 9 source
    // columns is dropped, so the change at (8, 5) has no output pixel and its band must cope with
    // being empty.
    for (const ScaleCase& c : {ScaleCase{9, 6, 9, 6}, ScaleCase{9, 6, 20, 15},
                               ScaleCase{9, 6, 8, 6}, ScaleCase{9, 6, 5, 4}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Framebuffer updated(c.width, c.height);
        updated.drawWhole(before);
        // A full copy taken before the bands are drawn, to tell afterwards which pixels were meant
        // to change.
        const Framebuffer old = updated;
        const auto filled = updated.draw(after, bands);
        Framebuffer whole(c.width, c.height);
        whole.drawWhole(after);
        EXPECT_EQ(updated.bytes, whole.bytes) << "the bands did not make the new picture";
        // Whatever differs from the old picture lies in a filled rectangle, which is all
        // the window sends on.
        int outside = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool inFilled = std::any_of(filled.begin(), filled.end(), [&](auto r) {
                    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                });
                // The check goes one way: a filled rectangle may cover pixels that stayed the
                // same, but a changed pixel outside them all would never reach the screen.
                outside += !inFilled && std::memcmp(old.at(x, y), whole.at(x, y), 4) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(outside, 0);
    }
}

}  // namespace
