// 1 MiB of conventional memory and the program's heap in it. The heap hands out blocks
// by real-mode address and never lets one cross a 64 KiB physical boundary, so that any
// block can serve as a DMA buffer (the 8237 does not carry into its page register).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pc/real_mode.h"
#include "platform/pc/state_bytes.h"

namespace pc {

inline constexpr uint32_t memorySizeBytes = 1u << 20;
inline constexpr uint32_t videoMemoryPhysical = 0xA0000;
inline constexpr uint32_t heapStartPhysical = 0x20000;
inline constexpr uint32_t heapEndPhysical = 0xA0000;

class Memory {
  public:
    Memory();
    uint8_t* at(uint32_t physical) { return bytes_.data() + (physical & (memorySizeBytes - 1)); }
    const uint8_t* at(uint32_t physical) const {
        return bytes_.data() + (physical & (memorySizeBytes - 1));
    }
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }

  private:
    std::vector<uint8_t> bytes_;
};

class Heap {
  public:
    Heap(uint32_t startPhysical, uint32_t endPhysical);
    std::optional<FarPtr> allocate(uint32_t lengthBytes);
    // False when the block was not handed out with that length.
    bool release(FarPtr block, uint32_t lengthBytes);
    uint32_t freeBytes() const;
    // For tests: the heap refuses every allocation once limitBytes more have been given.
    void limitTo(uint32_t limitBytes) { limitBytes_ = limitBytes; }

    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);

  private:
    struct Block {
        uint32_t start;
        uint32_t length;
    };
    std::vector<Block> free_;  // sorted by start, coalesced
    std::vector<Block> used_;
    std::optional<uint32_t> limitBytes_;
};

}  // namespace pc
