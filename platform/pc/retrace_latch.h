// What a monitor shows: the picture the VGA held when the last vertical retrace began (a
// CRT starts a new field there), never one the program is half-way through drawing. The
// display changes only between service points, so the picture of a retrace start is taken
// at the first service point at or after it, through the VGA's own render path, in every
// mode alike. Nothing is rendered until a frontend watches, and only when what the VGA
// shows changed since the last picture. The picture comes in two forms, each rendered only
// once someone watches it: RGB (the window, screenshots) and palette indices with their
// colours (the recorder, which converts colours once per palette entry).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/pc/machine_time.h"
#include "platform/pc/state_bytes.h"
#include "platform/pc/vga.h"

namespace pc {

class RetraceLatch {
  public:
    explicit RetraceLatch(const Vga& vga) : vga_(vga) {}

    // From now on, keep the picture of each retrace start in RGB (watch) or as indices
    // (watchIndexed); the first one is the VGA's picture now.
    void watch(TimeNs now);
    void watchIndexed(TimeNs now);
    bool watched() const { return watchesRgb_ || watchesIndexed_; }
    // At every service point.
    void atServicePoint(TimeNs now) {
        if (watched() && !suspended_ && vga_.lastRetraceStart(now) > retraceStartNs_) {
            latch(now);
        }
    }

    // ---- Moments (moments.h) ----------------------------------------------------------
    // While a seek runs the machine unseen, nothing is latched or rendered.
    void suspend(bool suspended) { suspended_ = suspended; }
    // Takes what the VGA shows now as a new picture, for the retrace last begun: a moment
    // reached by a seek shows its own picture at once.
    void takeNow(TimeNs now);
    // Shows a picture of the run's past as a new picture (rewind); the next retrace after
    // the machine goes on latches the VGA's again.
    void show(const std::shared_ptr<const IndexedImage>& picture);
    // A keyframe keeps the retrace last latched; the picture itself is rendered anew from
    // the VGA put back, as a new picture (takeNow).
    void saveState(StateWriter& out) const { out.put(retraceStartNs_); }
    void restoreState(StateReader& in, TimeNs now);

    // The picture at retraceStartNs(); stays valid (and unchanged) while it is held.
    const std::shared_ptr<const DisplayImage>& picture() const { return picture_; }
    const std::shared_ptr<const IndexedImage>& indexedPicture() const { return indexed_; }
    TimeNs retraceStartNs() const { return retraceStartNs_; }
    // Counts the pictures that differ from the one before (what a window has to present).
    uint64_t pictureNumber() const { return pictureNumber_; }
    // Whether the VGA shows something other than the picture held: the next retrace's
    // picture will be a new one.
    bool pictureChanged() const { return vga_.changeCount() != renderedChange_; }

  private:
    void latch(TimeNs now);

    const Vga& vga_;
    bool watchesRgb_ = false;
    bool watchesIndexed_ = false;
    std::shared_ptr<const DisplayImage> picture_;
    std::shared_ptr<const IndexedImage> indexed_;
    bool suspended_ = false;
    TimeNs retraceStartNs_ = -1;
    uint64_t renderedChange_ = 0;
    uint64_t pictureNumber_ = 0;
};

}  // namespace pc
