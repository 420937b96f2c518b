/*
 * Takes the VGA's picture in each watched form, rendering only on a change or when a form has no
 * picture yet. Both forms share one change count and one picture number.
 */
#include "platform/pc/retrace_latch.h"

namespace pc {

namespace {

// Storage is reused unless someone still holds the last picture (a recording's queue).
template <typename Image>
std::shared_ptr<Image> storageFor(const std::shared_ptr<const Image>& last) {
    // A count of one means only the latch holds the picture, so no reader sees it overwritten.
    if (last && last.use_count() == 1) {
        return std::const_pointer_cast<Image>(last);
    }
    return std::make_shared<Image>();
}

}  // namespace

void RetraceLatch::watch(TimeNs now) {
    if (!watchesRgb_) {
        watchesRgb_ = true;
        latch(now);
    }
}

void RetraceLatch::watchIndexed(TimeNs now) {
    if (!watchesIndexed_) {
        watchesIndexed_ = true;
        latch(now);
    }
}

void RetraceLatch::latch(TimeNs now) {
    retraceStartNs_ = vga_.lastRetraceStart(now);
    const bool changed = pictureNumber_ == 0 || vga_.changeCount() != renderedChange_;
    // A form first watched while the display is unchanged still gets rendered here, without
    // advancing the picture number.
    if (watchesRgb_ && (changed || !picture_)) {
        std::shared_ptr<DisplayImage> image = storageFor(picture_);
        vga_.renderDisplay(*image);
        picture_ = std::move(image);
    }
    if (watchesIndexed_ && (changed || !indexed_)) {
        std::shared_ptr<IndexedImage> image = storageFor(indexed_);
        vga_.renderIndexed(*image);
        indexed_ = std::move(image);
    }
    if (changed) {
        renderedChange_ = vga_.changeCount();
        ++pictureNumber_;
    }
}

}  // namespace pc
