/*
 * Streams a music file to the Sound Blaster through two buffers that take turns. startPlayback
 * checks the settings, fills both buffers, hooks the card's interrupt and starts the first block;
 * from then on soundInterrupt keeps the music going, starting the filled buffer and refilling the
 * played one. The playback record is shared between the main thread and the interrupt, and its
 * running flag tells the handler and both stop routines whether there is anything left to do. A
 * buffer filled with nothing marks the end of the music, and the handler stops playback when that
 * buffer's turn comes.
 */
#include "sound/playback.h"

#include <algorithm>

#include "config/settings.h"
#include "sound/dsp.h"
#include "sound/sound_ports.h"

namespace sound {

bool playbackStopped = false;
Playback playback;

namespace {

namespace dma {
constexpr uint16_t channel1AddressPort = 0x02;
constexpr uint16_t channel1CountPort = 0x03;
constexpr uint16_t singleMaskPort = 0x0A;
constexpr uint16_t modePort = 0x0B;
constexpr uint16_t clearFlipFlopPort = 0x0C;
constexpr uint16_t channel1PagePort = 0x83;
constexpr uint8_t maskChannel1 = 0x05;
constexpr uint8_t unmaskChannel1 = 0x01;
constexpr uint8_t maskFlag = 0x04;
// Single transfer, address increment, no auto-initialisation, memory to device, channel 1.
constexpr uint8_t singleReadChannel1 = 0x49;
}  // namespace dma

namespace dsp {
constexpr uint8_t setTimeConstant = 0x40;
constexpr uint8_t dmaOutput8 = 0x14;
constexpr uint8_t haltDma = 0xD0;
}  // namespace dsp

constexpr uint16_t masterCommandPort = 0x20;
constexpr uint8_t endOfInterrupt = 0x20;

constexpr uint8_t lowByte(uint32_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}
constexpr uint8_t highByte(uint32_t value) {
    return static_cast<uint8_t>((value >> 8) & 0xFF);
}

uint8_t cardVector() {
    return irqVectorTable[config::settings.irq];
}

// The line's bit within its own controller's mask: irq 5 gives 0x20, and irq 10 gives 1 << 2 =
// 0x04 on the second controller.
uint8_t lineBit() {
    return static_cast<uint8_t>(1u << (config::settings.irq % 8));
}

void endInterrupt() {
    platform::outPort(soundPorts.picCommandPort, endOfInterrupt);
    if (config::settings.irq > 7) {
        platform::outPort(masterCommandPort, endOfInterrupt);
    }
}

// The size is read from the settings again, so bufferSize must not change between allocation and
// release.
void releaseBuffers() {
    const uint16_t size = config::settings.bufferSize;
    platform::heapFree(playback.sampleBuffer[0], size);
    platform::heapFree(playback.sampleBuffer[1], size);
}

// Everything of the stop that leaves the hardware quiet; no file or heap call, so it can
// run on the way out after a runtime error too.
void quietCard() {
    // Cleared first, so that an interrupt arriving during the stop takes soundInterrupt's short
    // path and starts no new block.
    playback.running = false;
    writeDsp(lowByte(static_cast<uint16_t>(config::settings.speakerOffCommand)));
    // The block in flight would go on reading a buffer that is about to be released.
    writeDsp(dsp::haltDma);
    platform::outPort(dma::singleMaskPort, dma::maskChannel1);
    platform::inPort(soundPorts.readStatusPort);
    playbackStopped = true;
    const uint8_t mask = platform::inPort(soundPorts.picMaskPort);
    platform::outPort(soundPorts.picMaskPort, static_cast<uint8_t>(mask | lineBit()));
}

// On every end of the program: a runtime error while music plays leaves the card quiet
// and the vector restored. DOS takes back the file and the memory itself.
void stopPlaybackAtExit() {
    if (!playback.running) {
        return;
    }
    quietCard();
    platform::dosSetVector(cardVector(), playback.savedVector);
}

}  // namespace

bool soundSettingsPlayable() {
    const config::Settings& s = config::settings;
    // The zero test must come before timeConstantFor, which divides by the rate; the irq test
    // keeps cardVector inside its table.
    if (s.sampleRate == 0 || s.irq >= irqVectorTable.size() || s.dmaChannel > 3) {
        return false;
    }
    const int32_t constant = timeConstantFor(s.sampleRate);
    // A rate of 3891 gives 256 - 257 = -1 and is refused; 3892 gives 0, the slowest that fits the
    // byte.
    return constant >= 0 && constant <= 255;
}

void startPlayback() {
    const config::Settings& s = config::settings;
    if (!soundSettingsPlayable()) {
        playbackStopped = true;
        return;
    }
    // Clears what an earlier run left; playbackStopped lies outside the record and keeps its
    // value.
    playback = Playback{};
    if (platform::openByteFile(playback.musicFile, s.musicPath, platform::FileMode::readOnly) !=
        0) {
        platform::consoleWriteLine("Cannot find music file");
        playbackStopped = true;
        return;
    }
    platform::seekByteFile(playback.musicFile, musicDataOffset);
    if (s.bufferSize == 0) {
        platform::closeByteFile(playback.musicFile);
        return;
    }
    playback.sampleBuffer[0] = platform::heapAllocate(s.bufferSize);
    playback.sampleBuffer[1] = platform::heapAllocate(s.bufferSize);
    for (platform::FarPtr buffer : playback.sampleBuffer) {
        // With 0x200 bytes at physical 0x1FF00, the sum 0xFF00 + 0x200 = 0x10100 passes the page's
        // end and is refused.
        if (crossesDmaPage(buffer, s.bufferSize)) {
            platform::runtimeError(platform::errorInvalidPointer);
        }
    }
    // Must precede the first fill, since fillBuffer reads nothing while this is clear.
    playback.musicRemaining = true;
    fillBuffer(0);
    if (playback.bufferLength[0] == 0) {
        // No music after the header: a block of length 0 would be a 64 KiB transfer.
        releaseBuffers();
        platform::closeByteFile(playback.musicFile);
        return;
    }
    // Read before the vector is replaced below, as both ways of stopping put this value back.
    playback.savedVector = platform::dosGetVector(cardVector());
    platform::addExitProcedure(&stopPlaybackAtExit);
    playback.running = true;
    platform::dosSetVector(cardVector(), platform::codeAddress(&soundInterrupt));
    const uint8_t mask = platform::inPort(soundPorts.picMaskPort);
    platform::outPort(soundPorts.picMaskPort, static_cast<uint8_t>(mask & ~lineBit()));
    platform::outPort(dma::singleMaskPort, static_cast<uint8_t>(s.dmaChannel + dma::maskFlag));
    platform::outPort(dma::clearFlipFlopPort, 0);
    // Names the buffer now playing; the first interrupt moves on from it to buffer 2.
    playback.currentBuffer = 1;
    startBlock(playback.sampleBuffer[0], playback.bufferLength[0], s.sampleRate);
}

void stopPlayback() {
    if (!playback.running) {
        return;
    }
    // The card must be quiet and its line masked before the buffers go and the old handler
    // returns.
    quietCard();
    releaseBuffers();
    platform::dosSetVector(cardVector(), playback.savedVector);
    platform::closeByteFile(playback.musicFile);
}

void startBlock(platform::FarPtr address, uint16_t lengthBytes, uint16_t rateHz) {
    // Both the DMA controller and the DSP take the length less one: 4096 bytes are sent as 4095.
    const auto count = static_cast<uint16_t>(lengthBytes - 1);
    const uint32_t physical = platform::physicalAddress(address);
    const auto low = static_cast<uint16_t>(physical & 0xFFFF);
    // Physical 0x2ABCD splits into page 2 and offset 0xABCD.
    const auto page = static_cast<uint8_t>(physical >> 16);
    platform::outPort(dma::singleMaskPort, dma::maskChannel1);
    // The 16-bit registers take two writes through one port, low byte first; this reset makes the
    // next write count as the low one.
    platform::outPort(dma::clearFlipFlopPort, 0);
    platform::outPort(dma::modePort, dma::singleReadChannel1);
    platform::outPort(dma::channel1AddressPort, lowByte(low));
    platform::outPort(dma::channel1AddressPort, highByte(low));
    platform::outPort(dma::channel1PagePort, page);
    platform::outPort(dma::channel1CountPort, lowByte(count));
    platform::outPort(dma::channel1CountPort, highByte(count));
    platform::outPort(dma::singleMaskPort, dma::unmaskChannel1);
    const int32_t constant = timeConstantFor(rateHz);
    writeDsp(dsp::setTimeConstant);
    writeDsp(lowByte(static_cast<uint32_t>(constant)));
    // Sent after the channel is unmasked, because the transfer begins once the length bytes
    // follow.
    writeDsp(dsp::dmaOutput8);
    writeDsp(lowByte(count));
    writeDsp(highByte(count));
}

void fillBuffer(uint8_t bufferNumber) {
    if (bufferNumber == 0) {
        fillBuffer(1);
        fillBuffer(2);
        return;
    }
    const std::size_t index = bufferNumber - 1u;
    const uint16_t size = config::settings.bufferSize;
    uint8_t* buffer = platform::memoryAt(playback.sampleBuffer[index]);
    uint16_t length = 0;
    uint16_t wanted = musicReadBytes;
    // Equal to wanted at the start, so the correction after the loop is zero when nothing is read.
    uint16_t got = musicReadBytes;
    for (;;) {
        if (platform::byteFileAtEnd(playback.musicFile) || length >= size ||
            !playback.musicRemaining) {
            break;
        }
        // The last read of a size that is not a multiple of 5 is shortened to fit.
        wanted = std::min<uint16_t>(musicReadBytes, static_cast<uint16_t>(size - length));
        got = platform::readBytes(playback.musicFile, buffer + length, wanted);
        // Adds what was asked for, not what came: with 7 bytes left, two reads make 10, and the
        // correction gives 10 - 5 + 2 = 7.
        length = static_cast<uint16_t>(length + wanted);
    }
    // Takes back the shortfall of a last, short read.
    length = static_cast<uint16_t>(length - wanted + got);
    playback.bufferLength[index] = length;
    if (length == 0) {
        playback.musicRemaining = false;
    }
}

void declarePlaybackState() {
    platform::declareState(playbackStopped);
    platform::declareState(playback);
}

void soundInterrupt() {
    if (!playback.running) {
        // The stop is under way on the main thread: only quieten the card's request.
        platform::inPort(soundPorts.readStatusPort);
        endInterrupt();
        return;
    }
    // Switches 1 to 2 and 2 to 1.
    playback.currentBuffer = static_cast<uint8_t>(playback.currentBuffer % 2 + 1);
    const std::size_t current = playback.currentBuffer - 1u;
    if (playback.bufferLength[current] == 0) {
        stopPlayback();
        endInterrupt();
        return;
    }
    // Acknowledged before the next block starts, so that block's own request cannot be cleared
    // with this one.
    readDsp();
    endInterrupt();
    startBlock(playback.sampleBuffer[current], playback.bufferLength[current],
               config::settings.sampleRate);
    // The buffer just played is refilled while the other sounds, so the refill must finish within
    // one block's time.
    fillBuffer(static_cast<uint8_t>(playback.currentBuffer % 2 + 1));
}

}  // namespace sound
