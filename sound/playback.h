// Background music: the music file from byte 47 on, streamed through the Sound Blaster by
// DMA in blocks taken alternately from two buffers; the card's interrupt starts the next
// block and refills the one just played. The music plays once.
#pragma once

#include <array>
#include <cstdint>

#include "platform/services.h"

namespace sound {

inline constexpr uint32_t musicDataOffset = 47;
inline constexpr uint16_t musicReadBytes = 5;

// The interrupt vector of each interrupt request line (the PC/AT's two controllers).
inline constexpr std::array<uint8_t, 16> irqVectorTable{
    0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77};

// Set when the music file cannot be opened (or the sound settings cannot be played) and
// when playback has stopped; the driver clears it at start-up.
extern bool playbackStopped;

// The playback state; valid only while running is set.
struct Playback {
    bool running = false;
    platform::ByteFile musicFile;
    std::array<platform::FarPtr, 2> sampleBuffer{};
    std::array<uint16_t, 2> bufferLength{};
    uint8_t currentBuffer = 1;  // 1 or 2
    bool musicRemaining = false;
    platform::FarPtr savedVector;
};
extern Playback playback;

// The time constant the DSP takes for rateHz (1 or more): 256 - 1000000 div rateHz.
constexpr int32_t timeConstantFor(uint16_t rateHz) {
    return 256 - 1000000 / int32_t{rateHz};
}
// Whether the settings' rate, line and channel can be played: the time constant within
// 0..255, irq 0..15 and dmaChannel 0..3.
bool soundSettingsPlayable();
// Whether a buffer crosses a 64 KiB physical page, which DMA cannot follow.
constexpr bool crossesDmaPage(platform::FarPtr buffer, uint16_t lengthBytes) {
    return lengthBytes > 0 &&
           ((platform::physicalAddress(buffer) & 0xFFFF) + lengthBytes) > 0x10000;
}

// Opens the music file and starts the first block, or sets playbackStopped (after
// "Cannot find music file" when the file cannot be opened). A file with no music after
// its header, or a bufferSize of 0, starts nothing and leaves playbackStopped clear.
void startPlayback();
// Silences the card, halts the transfer in flight, masks the line, releases the buffers,
// restores the vector and closes the file. Does nothing unless playback runs, so it runs
// once however the end of the music and the program's exit meet.
void stopPlayback();
// Programs DMA channel 1 and the DSP for one block of lengthBytes (1 or more) at rateHz.
void startBlock(platform::FarPtr address, uint16_t lengthBytes, uint16_t rateHz);
// Refills buffer 1 or 2 from the music file; 0 refills buffer 1 and then buffer 2.
void fillBuffer(uint8_t bufferNumber);
// The card's interrupt handler.
void soundInterrupt();
// Declares the playback's state, which the card's interrupt changes in the frame loop, as
// the program's state that the machine's keyframes keep.
void declarePlaybackState();

}  // namespace sound
