// The pictures of a stretch of a run, taken as a rewind runs it again unseen: what a
// monitor showed at each vertical retrace (the VGA's picture at the first service point
// after it began, as the display latches it), each with the moment that shows it, so that
// the rewind can show them backwards and go on from the one shown. A picture the VGA did
// not change is shared with the one before.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pc/machine_time.h"
#include "platform/pc/moment.h"
#include "platform/pc/vga.h"

namespace pc {

class Machine;

struct FilmPicture {
    TimeNs timeNs = 0;
    Moment moment;
    std::shared_ptr<const IndexedImage> picture;
};

class RewindFilm {
  public:
    // A new stretch, whose pictures begin at fromNs.
    void start(TimeNs fromNs);
    // At every service point of the stretch.
    void atServicePoint(Machine& machine);
    const std::vector<FilmPicture>& pictures() const { return pictures_; }
    TimeNs fromNs() const { return fromNs_; }
    // The last picture at or before t (the first one before them all); null without any.
    const FilmPicture* shownAt(TimeNs t) const;
    void clear();

  private:
    std::vector<FilmPicture> pictures_;
    TimeNs fromNs_ = 0;
    TimeNs lastRetraceNs_ = -1;
    uint64_t lastChange_ = 0;
};

}  // namespace pc
