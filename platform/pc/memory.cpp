/*
 * Starts the machine's memory zeroed and runs a first-fit heap over a range of its physical
 * addresses. Free and handed-out blocks live in two lists beside that memory, so nothing is stored
 * in the bytes themselves. allocate() cuts a block out of the sorted free list, and release() puts
 * it back and joins it with what it touches.
 */
#include "platform/pc/memory.h"

#include <algorithm>

namespace pc {

Memory::Memory() : bytes_(memorySizeBytes, 0) {}

Heap::Heap(uint32_t startPhysical, uint32_t endPhysical) {
    free_.push_back({startPhysical, endPhysical - startPhysical});
}

std::optional<FarPtr> Heap::allocate(uint32_t lengthBytes) {
    // Blocks are whole paragraphs; none crosses a 64 KiB page.
    const uint32_t length = std::max<uint32_t>(16, (lengthBytes + 15) & ~15u);
    // A full 64 KiB still passes, but it only fits where a free block holds a whole page.
    if (length > 0x10000 || (limitBytes_ && *limitBytes_ < length)) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < free_.size(); ++i) {
        Block& block = free_[i];
        uint32_t start = block.start;
        const uint32_t pageEnd = (start & ~0xFFFFu) + 0x10000;
        // For 0x20 bytes in a free block at 0x2FFF0, the end would be 0x30010, past the page end
        // 0x30000, so the start moves to 0x30000 and the 16 bytes skipped stay free.
        if (start + length > pageEnd) {
            start = pageEnd;
        }
        if (start + length > block.start + block.length) {
            continue;
        }
        const Block before{block.start, start - block.start};
        const Block after{start + length, block.start + block.length - (start + length)};
        free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
        if (after.length > 0) {
            free_.insert(free_.begin() + static_cast<std::ptrdiff_t>(i), after);
        }
        // Inserted second at the same index, this piece lands ahead of the one after the
        // allocation, which keeps the list sorted.
        if (before.length > 0) {
            free_.insert(free_.begin() + static_cast<std::ptrdiff_t>(i), before);
        }
        used_.push_back({start, length});
        if (limitBytes_) {
            *limitBytes_ -= length;
        }
        return FarPtr{static_cast<uint16_t>(start >> 4), static_cast<uint16_t>(start & 15)};
    }
    return std::nullopt;
}

// The length is rounded as in allocate(), so 20 and 32 name the same block. A limit set by
// limitTo() is not given back.
bool Heap::release(FarPtr block, uint32_t lengthBytes) {
    const uint32_t start = physicalAddress(block);
    const uint32_t length = std::max<uint32_t>(16, (lengthBytes + 15) & ~15u);
    auto used = std::find_if(used_.begin(), used_.end(), [&](const Block& b) {
        return b.start == start && b.length == length;
    });
    if (used == used_.end()) {
        return false;
    }
    used_.erase(used);
    auto at = std::lower_bound(free_.begin(), free_.end(), start,
                               [](const Block& b, uint32_t s) { return b.start < s; });
    at = free_.insert(at, {start, length});
    // Join with the neighbours.
    if (at + 1 != free_.end() && at->start + at->length == (at + 1)->start) {
        at->length += (at + 1)->length;
        free_.erase(at + 1);
    }
    // The following block was joined first, which leaves this position valid.
    if (at != free_.begin() && (at - 1)->start + (at - 1)->length == at->start) {
        (at - 1)->length += at->length;
        free_.erase(at);
    }
    return true;
}

void Heap::saveState(StateWriter& out) const {
    out.putVector(free_);
    out.putVector(used_);
    out.put(limitBytes_);
}

void Heap::restoreState(StateReader& in) {
    in.getVector(free_);
    in.getVector(used_);
    in.get(limitBytes_);
}

// The sum may be scattered over several blocks, so an allocation of this size can still fail.
uint32_t Heap::freeBytes() const {
    uint32_t total = 0;
    for (const Block& b : free_) {
        total += b.length;
    }
    return total;
}

}  // namespace pc
