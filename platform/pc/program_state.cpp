/*
 * Keeps a list of memory regions and copies their bytes out and back in the order they were
 * declared. Restoring matches regions by position and checks just their count, so a keyframe needs
 * the same declarations, in the same order, as when it was saved.
 */
#include "platform/pc/program_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace pc {

void ProgramState::declare(void* data, std::size_t bytes) {
    const bool known = std::any_of(regions_.begin(), regions_.end(), [&](const Region& r) {
        return r.data == data && r.bytes == bytes;
    });
    if (!known) {
        regions_.push_back({data, bytes});
    }
}

std::size_t ProgramState::bytes() const {
    std::size_t total = 0;
    for (const Region& region : regions_) {
        total += region.bytes;
    }
    return total;
}

void ProgramState::save(StateWriter& out) const {
    out.put(static_cast<uint64_t>(regions_.size()));
    for (const Region& region : regions_) {
        out.putBytes(region.data, region.bytes);
    }
}

// Const because the list stays as it is; the bytes it points to are overwritten.
void ProgramState::restore(StateReader& in) const {
    // The program declares everything at its start, before the frame loop's first keyframe.
    if (in.get<uint64_t>() != regions_.size()) {
        std::fputs("taedquen: a keyframe holds other program state than was declared\n", stderr);
        std::abort();
    }
    for (const Region& region : regions_) {
        in.getBytes(region.data, region.bytes);
    }
}

}  // namespace pc
