#include "platform/pc/retrace_latch.h"

namespace pc {

void RetraceLatch::watch(TimeNs now) {
    if (!watched_) {
        watched_ = true;
        latch(now);
    }
}

void RetraceLatch::latch(TimeNs now) {
    retraceStartNs_ = vga_.lastRetraceStart(now);
    if (picture_ && vga_.changeCount() == renderedChange_) {
        return;
    }
    // Storage is reused unless someone still holds the last picture (a recording's queue).
    std::shared_ptr<DisplayImage> image;
    if (picture_ && picture_.use_count() == 1) {
        image = std::const_pointer_cast<DisplayImage>(picture_);
    } else {
        image = std::make_shared<DisplayImage>();
    }
    vga_.renderDisplay(*image);
    picture_ = std::move(image);
    renderedChange_ = vga_.changeCount();
    ++pictureNumber_;
}

}  // namespace pc
