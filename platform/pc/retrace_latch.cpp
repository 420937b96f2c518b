/*
 * Takes the picture the display shows, in up to two forms, and numbers each new one so that a
 * frontend can tell when to present. Pictures come from the VGA at a retrace or on demand, or from
 * outside as indices that are turned into RGB here. All paths share the change count of the last
 * rendering, which decides whether the next latch has to render.
 */
#include "platform/pc/retrace_latch.h"

namespace pc {

namespace {

// Storage is reused unless someone still holds the last picture (a recording's queue).
template <typename Image>
std::shared_ptr<Image> storageFor(const std::shared_ptr<const Image>& last) {
    // A count of 1 means that the member alone holds the image, so writing into it changes
    // nobody's picture.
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

void RetraceLatch::takeNow(TimeNs now) {
    // Unlike latch(), this renders and counts a new picture even when the VGA's change count is
    // the same.
    retraceStartNs_ = vga_.lastRetraceStart(now);
    if (watchesRgb_) {
        std::shared_ptr<DisplayImage> image = storageFor(picture_);
        vga_.renderDisplay(*image);
        picture_ = std::move(image);
    }
    if (watchesIndexed_) {
        std::shared_ptr<IndexedImage> image = storageFor(indexed_);
        vga_.renderIndexed(*image);
        indexed_ = std::move(image);
    }
    renderedChange_ = vga_.changeCount();
    ++pictureNumber_;
}

void RetraceLatch::show(const std::shared_ptr<const IndexedImage>& picture) {
    if (watchesRgb_) {
        std::shared_ptr<DisplayImage> image = storageFor(picture_);
        image->width = picture->width;
        image->height = picture->height;
        image->rgb.resize(static_cast<std::size_t>(picture->width) * picture->height * 3);
        uint8_t* out = image->rgb.data();
        for (const uint8_t index : picture->indices) {
            const auto& colour = picture->palette[index];
            *out++ = colour[0];
            *out++ = colour[1];
            *out++ = colour[2];
        }
        picture_ = std::move(image);
    }
    if (watchesIndexed_) {
        // Shared, not copied: while the giver still holds it, storageFor() finds a count above 1
        // and leaves it alone.
        indexed_ = picture;
    }
    // Whatever the VGA holds differs from this picture: the next latch renders it.
    renderedChange_ = vga_.changeCount() - 1;
    ++pictureNumber_;
}

void RetraceLatch::restoreState(StateReader& in, TimeNs now) {
    in.get(retraceStartNs_);
    if (watched() && !suspended_) {
        // takeNow() moves the retrace time to the last one before now; the saved time goes back so
        // that the next service point compares against what the keyframe held.
        const TimeNs latched = retraceStartNs_;
        takeNow(now);
        retraceStartNs_ = latched;
    }
}

void RetraceLatch::latch(TimeNs now) {
    retraceStartNs_ = vga_.lastRetraceStart(now);
    // Before the first picture renderedChange_ is only its initial 0, which the VGA's own count
    // may equal, so the picture number decides.
    const bool changed = pictureNumber_ == 0 || vga_.changeCount() != renderedChange_;
    // A form first watched later has no image yet and is rendered even without a change; the
    // picture number then stays.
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
