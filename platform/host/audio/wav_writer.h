// The sound card's output as an 8-bit mono WAV file at the card's rate, in machine time:
// the samples exactly as they came out of the card (silence while its speaker is off),
// and silence where the card paused. The header says what the file holds at the end, and
// every second of sound before it. The rate is that of the first block; a program that
// changes the rate later gets its samples written on at the first rate. Into a pipe (standard
// output piped on), where nothing can be written again, the header comes with the first
// samples, and says the length is unknown (at its largest), as streamed WAV does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/pc/sound_output.h"

namespace host {

class WavWriter : public pc::SoundListener {
  public:
    // Gives nothing (and a reason) when the file cannot be created.
    static std::unique_ptr<WavWriter> create(const std::filesystem::path& path,
                                             std::string& whyNot);
    ~WavWriter() override;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void samples(std::span<const uint8_t> data, pc::TimeNs periodNs) override;
    void pause(uint64_t count, pc::TimeNs periodNs) override;
    // Completes the header and closes the file; false when writing failed (error() says
    // why). Nothing more is written after a failed write.
    bool finish();
    const std::string& error() const { return error_; }

    uint32_t rateHz() const { return rateHz_; }
    uint64_t sampleCount() const { return sampleCount_; }

  private:
    WavWriter(std::FILE* file, std::filesystem::path path);
    void noteRate(pc::TimeNs periodNs);
    void write(const uint8_t* data, std::size_t count);
    void noteFailure();  // keeps the first reason
    // Brings the header up to what the file holds, once a second of sound: a process
    // killed outright (SIGKILL) leaves a file that plays to its last second.
    void keepHeaderUp();
    // Into a pipe: the header once the rate is known.
    void streamHeader();

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    uint32_t rateHz_ = 0;
    uint64_t sampleCount_ = 0;
    uint64_t headerDueAt_ = 0;  // the sample count of the next header update
    bool streamed_ = false;     // a pipe: written once, in order
    bool headerStreamed_ = false;
    std::string error_;
};

// The rate of a sample period, rounded to whole samples per second.
uint32_t rateOfPeriod(pc::TimeNs periodNs);

}  // namespace host
