#include "platform/host/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/output_files.h"

namespace host {

namespace {

// Where libpng's bytes go, and the reason of the first write that failed.
struct PngSink {
    std::FILE* file = nullptr;
    int error = 0;
};

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, sink->file) != length) {
        sink->error = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void flushBytes(png_structp png) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (std::fflush(sink->file) != 0) {
        sink->error = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

// Encodes the rows into sink; gives nothing, or why not. No C++ object lives in here:
// libpng reports errors by longjmp.
const char* encode(PngSink& sink, png_bytep* rows, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return "out of memory";
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return sink.error != 0 ? std::strerror(sink.error) : "libpng failed";
    }
    png_set_write_fn(png, &sink, &writeBytes, &flushBytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return nullptr;
}

}  // namespace

std::string writePng(const std::filesystem::path& file, const pc::DisplayImage& image) {
    PngSink sink;
    std::string whyNot;
    sink.file = openOutput(file, "write", whyNot);
    if (sink.file == nullptr) {
        return whyNot;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3);
    }
    const char* failure = encode(sink, rows.data(), image.width, image.height);
    std::string why = failure != nullptr ? failure : "";
    // The last bytes reach the file only here: a full disk may show only now.
    errno = 0;
    if (std::fflush(sink.file) != 0 && why.empty()) {
        why = std::strerror(errno != 0 ? errno : EIO);
    }
    errno = 0;
    if (std::fclose(sink.file) != 0 && why.empty()) {
        why = std::strerror(errno != 0 ? errno : EIO);
    }
    if (why.empty()) {
        return {};
    }
    // What was written is no picture: it goes, unless it is no plain file (a device).
    std::error_code error;
    if (!namesStandardOutput(file) && std::filesystem::is_regular_file(file, error)) {
        std::filesystem::remove(file, error);
    }
    return "cannot write " + file.string() + ": " + why;
}

}  // namespace host
