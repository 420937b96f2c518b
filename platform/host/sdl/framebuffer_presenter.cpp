/*
 * Scales the picture into the window's surface in memory and sends the changed parts to the
 * screen. Each present compares the new picture with held_, the record of what was last written
 * and where, to get the source bands that differ. Scaling those bands yields the filled
 * rectangles, which become the window updates. When the record can't be relied on, the whole
 * surface is drawn and sent instead.
 */
#include "platform/host/sdl/framebuffer_presenter.h"

#include <cstdio>

namespace host {

namespace {

// Four bands that don't overlap. For a 1000x700 surface and a rect of 800x600 at (100, 50): 50
// rows above, 50 below from row 650, and 100 columns on either side of the 600 rows between.
void fillAround(SDL_Surface* surface, const DisplayRect& rect) {
    const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect around[] = {
        {0, 0, surface->w, rect.y},
        {0, rect.y + rect.height, surface->w, surface->h - rect.y - rect.height},
        {0, rect.y, rect.x, rect.height},
        {rect.x + rect.width, rect.y, surface->w - rect.x - rect.width, rect.height},
    };
    for (const SDL_Rect& band : around) {
        if (band.w > 0 && band.h > 0) {
            SDL_FillRect(surface, &band, black);
        }
    }
}

}  // namespace

void FramebufferPresenter::present(const pc::DisplayImage& image, Scaling scaling, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // anew after a resize
    if (surface == nullptr) {
        if (!failed_) {
            std::fprintf(stderr, "taedquen: window: %s\n", SDL_GetError());
            failed_ = true;
        }
        return;
    }
    const DisplayRect rect = displayRect(image.width, surface->w, surface->h, scaling);
    const bool direct = surface->format->format == SDL_PIXELFORMAT_XRGB8888;
    // Comparing with held_ makes sense only for the same surface, layout and picture size. Without
    // XRGB8888 every present is whole, because the conversion below rewrites the full rectangle
    // from scaledXrgb_.
    whole = whole || !direct || surface != held_.surface || surface->w != held_.surfaceWidth ||
            surface->h != held_.surfaceHeight || rect != held_.rect ||
            image.width != held_.picture.width || image.height != held_.picture.height;
    if (whole) {
        fillAround(surface, rect);
        bands_.assign({PictureBand{0, image.height, 0, image.width}});
    } else {
        changedBands(held_.picture, image, bands_);
        // The screen already shows this picture, so nothing is sent and held_ stays true as it is.
        if (bands_.empty()) {
            return;
        }
    }
    filled_.clear();
    if (rect.width > 0 && rect.height > 0 && SDL_LockSurface(surface) == 0) {
        auto* pixels = static_cast<uint8_t*>(surface->pixels);
        // The rectangle's top left pixel. The pitch is in bytes and may exceed the visible row: at
        // (100, 50) with a pitch of 4096 and 4 bytes per pixel the offset is 50 * 4096 + 100 * 4 =
        // 205200.
        uint8_t* at = pixels + static_cast<std::ptrdiff_t>(rect.y) * surface->pitch +
                      static_cast<std::ptrdiff_t>(rect.x) * surface->format->BytesPerPixel;
        if (direct) {
            scaleNearestXrgb(image, rect.width, rect.height, at,
                             static_cast<std::size_t>(surface->pitch), bands_, filled_);
        } else {
            const auto rowBytes = static_cast<std::size_t>(rect.width) * 4;
            scaledXrgb_.resize(rowBytes * static_cast<std::size_t>(rect.height));
            scaleNearestXrgb(image, rect.width, rect.height, scaledXrgb_.data(), rowBytes, bands_,
                             filled_);
            SDL_ConvertPixels(rect.width, rect.height, SDL_PIXELFORMAT_XRGB8888, scaledXrgb_.data(),
                              static_cast<int>(rowBytes), surface->format->format, at,
                              surface->pitch);
        }
        SDL_UnlockSurface(surface);
    }
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else {
        updates_.clear();
        for (const DisplayRect& r : filled_) {
            if (r.width > 0 && r.height > 0) {
                // Filled rectangles count from the picture's corner, window updates from the
                // window's: (10, 20) in a rect at (100, 50) becomes (110, 70).
                updates_.push_back({rect.x + r.x, rect.y + r.y, r.width, r.height});
            }
        }
        SDL_UpdateWindowSurfaceRects(window_, updates_.data(), static_cast<int>(updates_.size()));
    }
    // Kept for comparison only and never dereferenced, since SDL may replace the surface after a
    // resize.
    held_.surface = surface;
    held_.surfaceWidth = surface->w;
    held_.surfaceHeight = surface->h;
    held_.rect = rect;
    held_.picture.width = image.width;
    held_.picture.height = image.height;
    held_.picture.rgb = image.rgb;
}

}  // namespace host
