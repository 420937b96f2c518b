// Draws the demo's icon: the bundled ship model in wireframe, as the scene draws it (cyan
// on black), seen from above and to the side, on a rounded dark square, as a PNG. A maskable
// icon (for a home screen that cuts its own shape) fills the whole square, the ship inside
// the circle of 80% of its width that every such shape keeps.
//   make_icon SIZE FILE.png [maskable]
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/models/bundled_models.h"

namespace {

// Each pixel is drawn as this many samples across and down, then averaged.
constexpr int supersampling = 4;

// Holds model units as project() returns it, and canvas samples once main has applied scale and
// offset.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

// Yaw about the vertical axis, then pitch toward the viewer; x to the right, y down.
Point project(const modelgen::Vec3& v, double yaw, double pitch) {
    const double x1 = v.x * std::cos(yaw) - v.y * std::sin(yaw);
    const double y1 = v.x * std::sin(yaw) + v.y * std::cos(yaw);
    // Larger y1 is nearer to the viewer and so lands lower in the picture. Depth is then dropped:
    // the projection is parallel, without perspective.
    const double up = -y1 * std::sin(pitch) + v.z * std::cos(pitch);
    return {x1, -up};
}

// A square grid of samples, each either 0 or 1. Lines that cross or are drawn twice therefore
// don't get brighter; soft edges come only from the averaging in main. The size is in samples, not
// in pixels of the icon.
class Canvas {
  public:
    explicit Canvas(int size) : size_(size), coverage_(std::size_t(size) * size, 0.0f) {}

    // A line one sample wide, in samples.
    void line(Point a, Point b) {
        // The added 1 keeps the divisor above zero when both ends coincide, and makes each step
        // shorter than one sample along the longer axis, so the line has no gaps.
        const double steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) + 1.0;
        for (int i = 0; i <= static_cast<int>(steps); ++i) {
            const double t = i / steps;
            // Each step stamps a block of 3 by 3 samples, so at 4 samples per pixel the stroke is
            // about three quarters of a pixel wide.
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    plot(a.x + (b.x - a.x) * t + dx, a.y + (b.y - a.y) * t + dy);
                }
            }
        }
    }

    int size() const { return size_; }
    float coverageAt(int x, int y) const { return coverage_[std::size_t(y) * size_ + x]; }

  private:
    void plot(double sx, double sy) {
        // Floor before the cast matters at the border: a plain cast would turn -0.5 into 0 and
        // mark the first column instead of dropping the sample.
        const int x = static_cast<int>(std::floor(sx));
        const int y = static_cast<int>(std::floor(sy));
        if (x < 0 || y < 0 || x >= size_ || y >= size_) {
            return;
        }
        coverage_[std::size_t(y) * size_ + x] = 1.0f;
    }

    int size_;
    std::vector<float> coverage_;
};

}  // namespace

int main(int argc, char** argv) {
    const bool maskable = argc == 4 && std::strcmp(argv[3], "maskable") == 0;
    if (argc != 3 && !maskable) {
        std::fputs("usage: make_icon SIZE FILE.png [maskable]\n", stderr);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 16 || size > 1024) {
        std::fputs("make_icon: SIZE is 16..1024\n", stderr);
        return 2;
    }
    const auto ship = modelgen::buildShip();
    const double yaw = -0.6;
    const double pitch = 0.55;
    std::vector<Point> points;
    for (const auto& v : ship.vertices) {
        points.push_back(project(v, yaw, pitch));
    }
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const int samples = size * supersampling;
    // Maskable: the ship's box inside the square that the safe circle holds.
    const double margin = (maskable ? 0.5 - 0.4 / std::sqrt(2.0) : 0.12) * samples;
    const double scale = (samples - 2 * margin) / std::max(maxX - minX, maxY - minY);
    const double offsetX = (samples - (maxX - minX) * scale) / 2 - minX * scale;
    const double offsetY = (samples - (maxY - minY) * scale) / 2 - minY * scale;
    Canvas canvas(samples);
    for (const auto& face : ship.faces) {
        for (int e = 0; e < 3; ++e) {
            if (!face.visible[static_cast<std::size_t>(e)]) {
                continue;
            }
            const Point& a = points[static_cast<std::size_t>(face.corners[e])];
            const Point& b = points[static_cast<std::size_t>(face.corners[(e + 1) % 3])];
            canvas.line({a.x * scale + offsetX, a.y * scale + offsetY},
                        {b.x * scale + offsetX, b.y * scale + offsetY});
        }
    }

    // A rounded square of deep blue, the wireframe in the scene's cyan over it.
    std::vector<uint8_t> rgba(std::size_t(size) * size * 4, 0);
    const double radius = maskable ? 0.0 : 0.18 * size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float lines = 0.0f;
            int inside = 0;
            for (int sy = 0; sy < supersampling; ++sy) {
                for (int sx = 0; sx < supersampling; ++sx) {
                    lines += canvas.coverageAt(x * supersampling + sx, y * supersampling + sy);
                    const double px = x + (sx + 0.5) / supersampling;
                    const double py = y + (sy + 0.5) / supersampling;
                    const double cx = std::clamp(px, radius, size - radius);
                    const double cy = std::clamp(py, radius, size - radius);
                    inside += std::hypot(px - cx, py - cy) <= radius ? 1 : 0;
                }
            }
            const float line = lines / (supersampling * supersampling);
            const float alpha = static_cast<float>(inside) / (supersampling * supersampling);
            uint8_t* out = &rgba[(std::size_t(y) * size + x) * 4];
            const float background[3] = {8, 12, 40};
            const float cyan[3] = {0, 255, 255};
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<uint8_t>(background[c] + (cyan[c] - background[c]) * line);
            }
            out[3] = static_cast<uint8_t>(255.0f * alpha);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "make_icon: cannot write %s: %s\n", argv[2], image.message);
        return 1;
    }
    return 0;
}
