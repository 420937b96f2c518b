/*
 * Collects at most one picture for each retrace while a stretch of the run is replayed, and finds
 * the one shown at a given time. Entries are appended as machine time advances, and the search
 * relies on that order.
 */
#include "platform/pc/rewind_film.h"

#include "platform/pc/machine.h"

namespace pc {

void RewindFilm::start(TimeNs fromNs) {
    clear();
    fromNs_ = fromNs;
}

void RewindFilm::clear() {
    pictures_.clear();
    lastRetraceNs_ = -1;
    lastChange_ = 0;
}

void RewindFilm::atServicePoint(Machine& machine) {
    const TimeNs t = machine.now();
    const Vga& vga = machine.vga();
    const TimeNs retraceNs = vga.lastRetraceStart(t);
    if (t < fromNs_ || retraceNs <= lastRetraceNs_) {
        return;
    }
    lastRetraceNs_ = retraceNs;
    // In the frame loop the picture of frame N, whose moment is the top after its copy.
    const Moment moment = vga.mode() == 0x13 && machine.framesCopied() > 0
                              ? Moment::afterFrame(machine.framesCopied())
                              : Moment::at(machine.inputStamp());
    const uint64_t change = vga.changeCount();
    std::shared_ptr<const IndexedImage> picture;
    // The empty check matters: after clear() lastChange_ is 0, which the VGA's count may equal
    // with no picture to share.
    if (!pictures_.empty() && change == lastChange_) {
        picture = pictures_.back().picture;
    } else {
        auto image = std::make_shared<IndexedImage>();
        vga.renderIndexed(*image);
        picture = std::move(image);
    }
    lastChange_ = change;
    pictures_.push_back({t, moment, std::move(picture)});
}

const FilmPicture* RewindFilm::shownAt(TimeNs t) const {
    if (pictures_.empty()) {
        return nullptr;
    }
    // With pictures at 10, 20 and 30, t = 25 gives the one at 20 and t = 5 the one at 10. The
    // pointer lasts until the list next changes.
    const FilmPicture* shown = &pictures_.front();
    for (const FilmPicture& picture : pictures_) {
        if (picture.timeNs > t) {
            break;
        }
        shown = &picture;
    }
    return shown;
}

}  // namespace pc
