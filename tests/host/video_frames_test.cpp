// The recorder's frames from palette indices against the picture scaled in RGB and
// converted pixel by pixel with the BT.601 formulas written out.
#include "platform/host/record/video_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/host/display_scaling.h"

namespace {

using host::VideoFrameMaker;
using host::VideoPixels;

// The fixed seed gives the same picture on every run, so a pixel named in a failure can be found
// again.
pc::IndexedImage randomImage(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    pc::IndexedImage image;
    image.width = width;
    image.height = height;
    for (auto& colour : image.palette) {
        colour = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                  static_cast<uint8_t>(random())};
    }
    // Black and white are set by hand because they are the ends of the luma range, 16 and 235,
    // which random colours would hardly reach.
    image.palette[0] = {0, 0, 0};
    image.palette[1] = {255, 255, 255};
    image.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (uint8_t& index : image.indices) {
        index = static_cast<uint8_t>(random());
    }
    return image;
}

// The same picture through the DAC, then scaled as the window and screenshots scale it.
std::vector<uint8_t> scaledRgb(const pc::IndexedImage& image, int width, int height) {
    // Three bytes a pixel, row by row: the palette is applied before scaling here, so the expected
    // picture does not depend on how the frame maker works from indices.
    pc::DisplayImage rgb{image.width, image.height, {}};
    for (const uint8_t index : image.indices) {
        rgb.rgb.insert(rgb.rgb.end(), image.palette[index].begin(), image.palette[index].end());
    }
    std::vector<uint8_t> scaled;
    host::scaleNearest(rgb, width, height, scaled);
    return scaled;
}

// Adding 128 before dividing by 256 rounds to the nearest. White gives 220 * 255 + 128 = 56228,
// which is 219 after the floor and 235 with the offset. The terms are whole numbers that a double
// holds exactly, so the comparison can be exact.
int luma(const uint8_t* p) {
    return static_cast<int>(
               std::floor((66.0 * p[0] + 129.0 * p[1] + 25.0 * p[2] + 128.0) / 256.0)) +
           16;
}
// The three weights add up to 0, here and in redTerm, so any grey gives 0 and ends at the neutral
// 128.
double blueTerm(const uint8_t* p) {
    return -38.0 * p[0] - 74.0 * p[1] + 112.0 * p[2];
}
double redTerm(const uint8_t* p) {
    return 112.0 * p[0] - 94.0 * p[1] - 18.0 * p[2];
}
// The mean of four pixels' terms, rounded, scaled by 1/256, around 128.
int chroma(double sumOfFour) {
    // 1024 is four pixels times 256, and 512 is half of it. The floor matters below zero: a sum of
    // -600 gives -88 / 1024, which floors to -1 and so 127, where cutting towards zero would give
    // 128.
    return static_cast<int>(std::floor((sumOfFour + 512.0) / 1024.0)) + 128;
}

TEST(VideoFrames, Yuv420pIsTheScaledPictureConvertedPixelByPixel) {
    constexpr int width = 640, height = 480;
    // The sizes cover different scaling: 320x200 doubles the width but stretches the height by
    // 2.4, 640x480 is not scaled, 640x400 stretches only the height, and 7x3 does not divide the
    // width evenly. Uneven steps put different source pixels into one 2x2 chroma block.
    for (const auto& [sourceWidth, sourceHeight] :
         {std::pair{320, 200}, std::pair{640, 480}, std::pair{640, 400}, std::pair{7, 3}}) {
        const pc::IndexedImage image = randomImage(sourceWidth, sourceHeight, 5);
        const std::vector<uint8_t> rgb = scaledRgb(image, width, height);
        VideoFrameMaker maker(VideoPixels::yuv420p, width, height);
        std::vector<uint8_t> frame;
        maker.make(image, frame);
        ASSERT_EQ(frame.size(), std::size_t{width * height * 3 / 2});
        const auto at = [&](int x, int y) { return &rgb[3 * (std::size_t{width} * y + x)]; };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // An assertion that stops at the first wrong pixel, as one mistake could otherwise
                // print 307200 failures.
                ASSERT_EQ(frame[std::size_t{width} * y + x], luma(at(x, y)))
                    << sourceWidth << "x" << sourceHeight << " at " << x << ", " << y;
            }
        }
        // The planes follow each other without padding: 307200 bytes of luma, then 76800 of U from
        // 307200 and 76800 of V from 384000.
        const uint8_t* u = frame.data() + width * height;
        const uint8_t* v = u + width * height / 4;
        for (int y = 0; y < height / 2; ++y) {
            for (int x = 0; x < width / 2; ++x) {
                const uint8_t* four[] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y),
                                         at(2 * x, 2 * y + 1), at(2 * x + 1, 2 * y + 1)};
                // The unrounded terms are summed and rounded once in chroma(); rounding each pixel
                // first could shift the mean by one.
                double blue = 0, red = 0;
                for (const uint8_t* p : four) {
                    blue += blueTerm(p);
                    red += redTerm(p);
                }
                const std::size_t i = std::size_t{width / 2} * y + x;
                ASSERT_EQ(u[i], chroma(blue)) << "U at " << x << ", " << y;
                ASSERT_EQ(v[i], chroma(red)) << "V at " << x << ", " << y;
            }
        }
    }
}

TEST(VideoFrames, Bgr0IsTheScaledPictureExactly) {
    for (const auto& [sourceWidth, sourceHeight] : {std::pair{320, 200}, std::pair{640, 480}}) {
        const pc::IndexedImage image = randomImage(sourceWidth, sourceHeight, 9);
        const std::vector<uint8_t> rgb = scaledRgb(image, 640, 480);
        VideoFrameMaker maker(VideoPixels::bgr0, 640, 480);
        std::vector<uint8_t> frame;
        maker.make(image, frame);
        ASSERT_EQ(frame.size(), std::size_t{640 * 480 * 4});
        for (std::size_t pixel = 0; pixel < 640 * 480; ++pixel) {
            // Blue comes first, and the fourth byte must be 0, not left over from an earlier use
            // of the buffer.
            const uint8_t expected[4] = {rgb[3 * pixel + 2], rgb[3 * pixel + 1], rgb[3 * pixel], 0};
            ASSERT_EQ(std::memcmp(&frame[4 * pixel], expected, 4), 0) << "pixel " << pixel;
        }
    }
}

TEST(VideoFrames, BlackWhiteAndAnEmptyPicture) {
    EXPECT_EQ(VideoFrameMaker::lumaOf({0, 0, 0}), 16);
    EXPECT_EQ(VideoFrameMaker::lumaOf({255, 255, 255}), 235);
    // chromaOfSum expects the sum over four pixels, so one colour's term is multiplied by 4 to
    // stand for an even block. For pure red that is 4 * 112 * 255 = 114240, which rounds to 112
    // and gives 240.
    const auto grey = VideoFrameMaker::chromaTermsOf({128, 128, 128});
    EXPECT_EQ(VideoFrameMaker::chromaOfSum(4 * grey.blue), 128);
    EXPECT_EQ(VideoFrameMaker::chromaOfSum(4 * grey.red), 128);
    EXPECT_EQ(VideoFrameMaker::chromaOfSum(4 * VideoFrameMaker::chromaTermsOf({255, 0, 0}).red),
              240);

    VideoFrameMaker maker(VideoPixels::yuv420p, 640, 480);
    std::vector<uint8_t> frame;
    // A picture without pixels still has to fill a whole frame, since a reader of raw video finds
    // frames by their size alone. The first byte is luma and the last is V, so 16 and 128 together
    // mean black.
    maker.make(pc::IndexedImage{}, frame);
    ASSERT_EQ(frame.size(), std::size_t{640 * 480 * 3 / 2});
    EXPECT_EQ(frame.front(), 16);
    EXPECT_EQ(frame.back(), 128);
}

}  // namespace
