// The recorder's pictures in the pixel format the encoder takes, made straight from the
// display's palette indices through a table per palette, scaled to the recording's size
// by nearest neighbour (the pixels scaleNearest picks), with no picture in between.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/vga.h"

namespace host {

enum class VideoPixels : uint8_t {
    // Planar Y, then U and V at half width and height (BT.601, limited range), each
    // chroma sample the mean of its four pixels: what H.264 and VP9 encode.
    yuv420p,
    // B, G, R and a zero byte per pixel: what FFV1 encodes losslessly, exact to the DAC.
    bgr0,
};

// ffmpeg's name of the format.
const char* ffmpegPixelFormat(VideoPixels pixels);

class VideoFrameMaker {
  public:
    VideoFrameMaker(VideoPixels pixels, int width, int height);

    // image as one frame, into frame (resized to frameBytes()).
    void make(const pc::IndexedImage& image, std::vector<uint8_t>& frame);
    std::size_t frameBytes() const;

    // The arithmetic per colour: its luma, and its two chroma terms before scaling, of
    // which four pixels' sum gives one chroma sample.
    static uint8_t lumaOf(const std::array<uint8_t, 3>& rgb);
    struct ChromaTerms {
        int32_t blue = 0;  // toward U
        int32_t red = 0;   // toward V
    };
    static ChromaTerms chromaTermsOf(const std::array<uint8_t, 3>& rgb);
    static uint8_t chromaOfSum(int32_t sumOfFour);

  private:
    void mapSource(int sourceWidth, int sourceHeight);
    void makeYuv(const pc::IndexedImage& image, uint8_t* out);
    void makeBgr0(const pc::IndexedImage& image, uint8_t* out);

    VideoPixels pixels_;
    int width_;
    int height_;
    int sourceWidth_ = -1;
    int sourceHeight_ = -1;
    std::vector<uint32_t> column_;  // source column under each output column's centre
    std::vector<uint32_t> row_;     // source row under each output row's centre
};

}  // namespace host
