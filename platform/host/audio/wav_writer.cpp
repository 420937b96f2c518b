#include "platform/host/audio/wav_writer.h"

#include "platform/host/output_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace host {

namespace {

constexpr uint32_t headerBytes = 44;
// Written when nothing ever played, so that the file is still a valid WAV.
constexpr uint32_t rateWithoutSamples = 8000;
// The data size of a streamed file: as large as the sizes go, kept even.
constexpr uint32_t unknownDataBytes = 0xFFFFFFFEu - 36;

void put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

std::array<uint8_t, headerBytes> header(uint32_t rateHz, uint32_t dataBytes) {
    std::array<uint8_t, headerBytes> h{'R', 'I', 'F', 'F', 0,   0,   0,   0, 'W', 'A', 'V',
                                       'E', 'f', 'm', 't', ' ', 16,  0,   0, 0,   0,   0,
                                       0,   0,   0,   0,   0,   0,   0,   0, 0,   0,   0,
                                       0,   0,   0,   'd', 'a', 't', 'a', 0, 0,   0,   0};
    put32(&h[4], 36 + dataBytes + (dataBytes & 1));
    put16(&h[20], 1);       // PCM
    put16(&h[22], 1);       // mono
    put32(&h[24], rateHz);  // samples per second
    put32(&h[28], rateHz);  // bytes per second
    put16(&h[32], 1);       // bytes per frame
    put16(&h[34], 8);       // bits per sample
    put32(&h[40], dataBytes);
    return h;
}

}  // namespace

uint32_t rateOfPeriod(pc::TimeNs periodNs) {
    if (periodNs <= 0) {
        return 0;
    }
    return static_cast<uint32_t>(
        std::lround(static_cast<double>(pc::nsPerSecond) / static_cast<double>(periodNs)));
}

std::unique_ptr<WavWriter> WavWriter::create(const std::filesystem::path& path,
                                             std::string& whyNot) {
    std::FILE* file = openOutput(path, "create", whyNot);
    if (file == nullptr) {
        return nullptr;
    }
    auto writer = std::unique_ptr<WavWriter>(new WavWriter(file, path));
    writer->streamed_ = ::lseek(::fileno(file), 0, SEEK_CUR) < 0 && errno == ESPIPE;
    if (writer->streamed_) {
        return writer;
    }
    const auto h = header(rateWithoutSamples, 0);
    writer->write(h.data(), h.size());
    if (!writer->error_.empty()) {
        whyNot = writer->error_;
        return nullptr;
    }
    return writer;
}

WavWriter::WavWriter(std::FILE* file, std::filesystem::path path)
    : file_(file), path_(std::move(path)) {}

void WavWriter::write(const uint8_t* data, std::size_t count) {
    if (error_.empty() && count > 0 && std::fwrite(data, 1, count, file_) != count) {
        noteFailure();
    }
}

void WavWriter::noteFailure() {
    if (error_.empty()) {
        error_ = "cannot write " + path_.string() + ": " + std::strerror(errno != 0 ? errno : EIO);
    }
}

WavWriter::~WavWriter() {
    finish();
}

void WavWriter::noteRate(pc::TimeNs periodNs) {
    if (rateHz_ == 0) {
        rateHz_ = rateOfPeriod(periodNs);
    }
    streamHeader();
}

void WavWriter::streamHeader() {
    if (!streamed_ || headerStreamed_) {
        return;
    }
    headerStreamed_ = true;
    const bool known = rateHz_ != 0;
    const auto h = header(known ? rateHz_ : rateWithoutSamples, known ? unknownDataBytes : 0);
    write(h.data(), h.size());
}

void WavWriter::samples(std::span<const uint8_t> data, pc::TimeNs periodNs) {
    if (file_ == nullptr) {
        return;
    }
    noteRate(periodNs);
    write(data.data(), data.size());
    sampleCount_ += data.size();
    keepHeaderUp();
}

void WavWriter::keepHeaderUp() {
    if (sampleCount_ < headerDueAt_ || rateHz_ == 0 || !error_.empty() || streamed_) {
        return;
    }
    headerDueAt_ = sampleCount_ + rateHz_;
    if (std::fflush(file_) != 0) {
        noteFailure();
        return;
    }
    // Beside the samples, without moving the file's position; a file that cannot be
    // written at a place (a device) keeps its first header until the end.
    const auto dataBytes =
        static_cast<uint32_t>(std::min<uint64_t>(sampleCount_, 0xFFFFFFFFu - 36));
    const auto h = header(rateHz_, dataBytes);
    [[maybe_unused]] const ssize_t written = ::pwrite(::fileno(file_), h.data(), h.size(), 0);
}

void WavWriter::pause(uint64_t count, pc::TimeNs periodNs) {
    if (file_ == nullptr) {
        return;
    }
    noteRate(periodNs);
    static constexpr std::array<uint8_t, 4096> silence = [] {
        std::array<uint8_t, 4096> a{};
        a.fill(pc::SoundOutput::silence);
        return a;
    }();
    for (uint64_t left = count; left > 0 && error_.empty();) {
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(left, silence.size()));
        write(silence.data(), n);
        left -= n;
    }
    sampleCount_ += count;
    keepHeaderUp();
}

bool WavWriter::finish() {
    if (file_ == nullptr) {
        return error_.empty();
    }
    // RIFF sizes are 32-bit: a capture of more than 4 GiB keeps its samples, not its size.
    const auto dataBytes =
        static_cast<uint32_t>(std::min<uint64_t>(sampleCount_, 0xFFFFFFFFu - 36));
    if (streamed_) {
        streamHeader();  // the header of a capture that never played
        if ((sampleCount_ & 1) != 0) {
            const uint8_t pad = 0;
            write(&pad, 1);
        }
        errno = 0;
        if (std::fclose(file_) != 0) {
            noteFailure();
        }
        file_ = nullptr;
        return error_.empty();
    }
    // A chunk of odd length is padded to an even one.
    const uint8_t pad = 0;
    if ((dataBytes & 1) != 0) {
        write(&pad, 1);
    }
    // Flushed before the seek, so that a failure of the samples' last bytes shows here.
    if (error_.empty() && std::fflush(file_) != 0) {
        noteFailure();
    }
    const auto h = header(rateHz_ != 0 ? rateHz_ : rateWithoutSamples, dataBytes);
    if (error_.empty() && std::fseek(file_, 0, SEEK_SET) != 0) {
        noteFailure();
    }
    write(h.data(), h.size());
    errno = 0;
    if (std::fclose(file_) != 0) {
        noteFailure();
    }
    file_ = nullptr;
    return error_.empty();
}

}  // namespace host
