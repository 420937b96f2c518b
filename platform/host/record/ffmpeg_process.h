// ffmpeg as a child process, started from an argument vector (no shell), in a process
// group of its own so that Ctrl+C in the terminal reaches only us (we then end the
// recording cleanly). It reads raw video on descriptor 3 and raw sound on descriptor 4;
// both are written without blocking, so waiting on one never keeps the other from
// flowing. No wait for ffmpeg lasts without bound: an end signal (end_signals.h) stops the
// waits of the run at once and, coming again, those of the finish; an ffmpeg that takes
// nothing, or does not end, for the stall limit is given up (and killed).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

class FfmpegProcess {
  public:
    // The first executable "ffmpeg" on PATH.
    static std::optional<std::filesystem::path> find();

    static constexpr std::chrono::milliseconds defaultStallLimit{30'000};

    // Gives nothing (and why) when it cannot start.
    static std::unique_ptr<FfmpegProcess> start(
        const std::filesystem::path& program, const std::vector<std::string>& args, bool withAudio,
        std::string& error, std::chrono::milliseconds stallLimit = defaultStallLimit);
    ~FfmpegProcess();
    FfmpegProcess(const FfmpegProcess&) = delete;
    FfmpegProcess& operator=(const FfmpegProcess&) = delete;

    // Queue bytes for ffmpeg. Video waits while more than a few frames' worth is still
    // unread, so a slow encoder slows the producer down instead of filling memory. False
    // once ffmpeg has gone (error() says why).
    bool writeVideo(std::span<const uint8_t> bytes);
    bool writeAudio(std::span<const uint8_t> bytes);
    // Hands over the queued sound and closes its pipe: no more sound comes. ffmpeg keeps
    // the last part of a sound packet until the stream ends, and may not take the
    // pictures that go with it before, so a recording's sound ends before its last
    // pictures are written.
    bool endAudio();
    // Hands over what is queued, closes both pipes and waits for ffmpeg to end. True when
    // it wrote the file (exit status 0).
    bool finish();
    const std::string& error() const { return error_; }

  private:
    struct Pipe {
        int fd = -1;
        std::vector<uint8_t> pending;
        std::size_t offset = 0;  // bytes of pending already written
        std::size_t left() const { return pending.size() - offset; }
    };

    FfmpegProcess() = default;
    using Clock = std::chrono::steady_clock;

    // Writes until video has at most videoLimit bytes left and, when drainAudio, audio none;
    // during the run (not finishing) it returns at once once an end has been asked for.
    bool pump(std::size_t videoLimit, bool drainAudio, bool finishing);
    bool queue(Pipe& pipe, std::span<const uint8_t> bytes);
    bool writeSome(Pipe& pipe);
    void fail(const std::string& why);
    // Fails because ffmpeg no longer answers, or the user will not wait for it.
    void abandon(const std::string& why);
    void closePipes();
    int reap();

    pid_t pid_ = -1;
    Pipe video_;
    Pipe audio_;
    std::string error_;
    bool finished_ = false;
    bool ok_ = true;
    bool abandoned_ = false;
    std::chrono::milliseconds stallLimit_ = defaultStallLimit;
};

}  // namespace host
