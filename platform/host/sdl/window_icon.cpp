/*
 * Decodes the PNG held in memory to 32-bit RGBA through libpng's simplified API, wraps the pixels
 * in an SDL surface and gives it to the window; a failed read returns before the window is
 * touched.
 */
#include "platform/host/sdl/window_icon.h"

#include <SDL.h>
#include <png.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace host {

extern const unsigned char windowIconPng[];
extern const std::size_t windowIconPngBytes;

void setWindowIcon(SDL_Window* window) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, windowIconPng, windowIconPngBytes) == 0) {
        return;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        return;
    }
    // The surface points into rgba instead of copying it, so the vector must outlive it.
    // SDL_FreeSurface leaves those pixels to the vector.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        rgba.data(), static_cast<int>(image.width), static_cast<int>(image.height), 32,
        static_cast<int>(image.width * 4), SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

}  // namespace host
