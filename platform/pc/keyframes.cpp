/*
 * Saves the machine as differences from a base and puts it back. The first take copies memory and
 * the graphics surface whole; each take then writes the parts' state, the program's state and the
 * pages that differ from the base into one buffer, packed when there is a codec. restore lays
 * those pages over the base and reads the state in the order it was written. The searches walk
 * back from the newest keyframe and count on rising order; the index they give is good only until
 * take or dropFrom removes keyframes.
 */
#include "platform/pc/keyframes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc/machine.h"
#include "platform/pc/program_state.h"

namespace pc {

namespace {

constexpr std::size_t memoryPages = memorySizeBytes / Keyframes::pageBytes;
constexpr std::size_t graphicsBytes =
    static_cast<std::size_t>(Vga::graphicsWidth) * Vga::graphicsHeight;
// Whole pages only: the 640x480 surface is 307200 bytes, exactly 75 pages. A remainder would be
// left out of every keyframe.
static_assert(memorySizeBytes % Keyframes::pageBytes == 0 &&
              graphicsBytes % Keyframes::pageBytes == 0);

// The page of memory (numbers below memoryPages) or of the surface (from memoryPages on).
uint8_t* pageAt(Machine& machine, std::size_t page) {
    return page < memoryPages
               ? machine.memory().data() + page * Keyframes::pageBytes
               : machine.vga().graphicsPixels() + (page - memoryPages) * Keyframes::pageBytes;
}

}  // namespace

void Keyframes::take(Machine& machine, const ProgramState& program) {
    const uint8_t* memory = machine.memory().data();
    const uint8_t* graphics = machine.vga().graphicsPixels();
    // Set once and then left alone: every keyframe's page list is relative to this base, so
    // replacing it would spoil those already kept.
    if (baseMemory_.empty()) {
        baseMemory_.assign(memory, memory + memorySizeBytes);
        baseGraphics_.assign(graphics, graphics + graphicsBytes);
    }
    Keyframe keyframe;
    keyframe.place = {machine.framesCopied(), machine.inputStamp(), machine.now()};
    scratch_.clear();
    StateWriter out(scratch_);
    machine.saveParts(out);
    program.save(out);
    keyframe.stateBytes = scratch_.size();
    for (std::size_t page = 0; page < memoryPages + graphicsBytes / pageBytes; ++page) {
        const uint8_t* now = page < memoryPages ? memory + page * pageBytes
                                                : graphics + (page - memoryPages) * pageBytes;
        const uint8_t* base = page < memoryPages
                                  ? baseMemory_.data() + page * pageBytes
                                  : baseGraphics_.data() + (page - memoryPages) * pageBytes;
        if (std::memcmp(now, base, pageBytes) != 0) {
            keyframe.pages.push_back(static_cast<uint16_t>(page));
            out.putBytes(now, pageBytes);
        }
    }
    keyframe.unpackedBytes = scratch_.size();
    if (codec_ != nullptr) {
        codec_->pack(scratch_, keyframe.packed);
        keyframe.isPacked = true;
    } else {
        keyframe.packed = scratch_;
    }
    // Must come before the count: keyframeBytes goes by capacity, and the same amount has to come
    // off framesBytes_ when the keyframe goes.
    keyframe.packed.shrink_to_fit();
    framesBytes_ += keyframeBytes(keyframe);
    frames_.push_back(std::move(keyframe));
    keepWithinBudget();
}

std::size_t Keyframes::keyframeBytes(const Keyframe& keyframe) const {
    return sizeof keyframe + keyframe.packed.capacity() +
           keyframe.pages.capacity() * sizeof(uint16_t);
}

void Keyframes::keepWithinBudget() {
    // The newest keyframe stays even if it and the base alone exceed the budget, as bytes() counts
    // the base too.
    while (frames_.size() > 1 && bytes() > budgetBytes_) {
        framesBytes_ -= keyframeBytes(frames_.front());
        frames_.pop_front();
    }
}

int Keyframes::latestBeforeFrame(uint64_t frame) const {
    // For frame 5 a keyframe may have at most 4 frames copied. Frame 0 is caught first because the
    // unsigned subtraction would wrap.
    return frame == 0 ? -1 : latestWithFrames(frame - 1);
}

int Keyframes::latestWithFrames(uint64_t frames) const {
    for (int i = count() - 1; i >= 0; --i) {
        if (place(i).frames <= frames) {
            return i;
        }
    }
    return -1;
}

int Keyframes::latestBefore(InputStamp point) const {
    for (int i = count() - 1; i >= 0; --i) {
        if (place(i).lastStamp < point) {
            return i;
        }
    }
    return -1;
}

bool Keyframes::holds(uint64_t frames, InputStamp lastStamp) const {
    for (int i = count() - 1; i >= 0; --i) {
        if (place(i).frames == frames && place(i).lastStamp == lastStamp) {
            return true;
        }
        // Stamps do not fall from older to newer, so nothing further back can match.
        if (place(i).lastStamp < lastStamp) {
            return false;
        }
    }
    return false;
}

void Keyframes::restore(int index, Machine& machine, const ProgramState& program) const {
    const Keyframe& keyframe = frames_[static_cast<std::size_t>(index)];
    std::vector<uint8_t> bytes(keyframe.unpackedBytes);
    if (!keyframe.isPacked) {
        bytes = keyframe.packed;
    } else if (!codec_->unpack(keyframe.packed, bytes)) {
        std::fputs("taedquen: a keyframe does not unpack to what was packed\n", stderr);
        std::abort();
    }
    // Memory first: the display renders its picture from the VGA put back.
    std::memcpy(machine.memory().data(), baseMemory_.data(), memorySizeBytes);
    std::memcpy(machine.vga().graphicsPixels(), baseGraphics_.data(), graphicsBytes);
    const uint8_t* pages = bytes.data() + keyframe.stateBytes;
    // Unlisted pages equalled the base when the keyframe was taken but may have changed since,
    // which is why the whole base went back first. The page bytes lie in the order of the list,
    // right after the state.
    for (std::size_t i = 0; i < keyframe.pages.size(); ++i) {
        std::memcpy(pageAt(machine, keyframe.pages[i]), pages + i * pageBytes, pageBytes);
    }
    StateReader parts(std::span<const uint8_t>(bytes.data(), keyframe.stateBytes));
    machine.restoreParts(parts);
    program.restore(parts);
}

void Keyframes::dropFrom(InputStamp point) {
    // A keyframe stamped exactly at the point stands after that service point, so it goes too.
    while (!frames_.empty() && frames_.back().place.lastStamp >= point) {
        framesBytes_ -= keyframeBytes(frames_.back());
        frames_.pop_back();
    }
}

}  // namespace pc
