/*
 * Runs ffmpeg as a child process and feeds it video bytes on its descriptor 3 and, if asked for,
 * audio bytes on 4. Each write queues what the socket does not take at once, then pump() moves the
 * queues on and holds the caller back while too much video waits. The first failure clears ok_ and
 * later writes are refused, so a caller may go on and learn the reason at the end. finish() drains
 * the queues, closes the sockets so that ffmpeg sees the end of its input, then waits for it to
 * exit; the order matters, since ffmpeg reads until that end.
 */
#include "platform/host/record/ffmpeg_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/host/signal_names.h"
#include "platform/host/terminal/end_signals.h"

// POSIX leaves this declaration to the program. It is handed to the spawn as it stands, so ffmpeg
// gets the same environment.
extern char** environ;

namespace host {

namespace {

// Two frames of 640x480 RGB: enough to keep ffmpeg busy, little enough to stay in step.
constexpr std::size_t videoQueueLimitBytes = 2 * 640 * 480 * 3;
// Descriptors below this are left alone while arranging the child's 3 and 4.
constexpr int firstSpareDescriptor = 10;
// The longest a wait for ffmpeg goes without looking for an end request.
constexpr auto pollSlice = std::chrono::milliseconds(100);
// waitpid() has no time limit of its own, so reap() asks without blocking and sleeps this long
// between tries.
constexpr auto reapPollInterval = std::chrono::milliseconds(5);

// %g drops trailing zeros: 1500 ms gives "1.5 s", 30000 ms gives "30 s".
std::string secondsText(std::chrono::milliseconds duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(duration.count()) / 1000.0);
    return text;
}

// Reads errno, so call it straight after the call that failed.
std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A socket pair rather than a pipe: send() with MSG_NOSIGNAL reports a vanished reader
// as an error instead of raising SIGPIPE across the whole process.
bool makeChannel(int& ours, int& theirs, std::string& error) {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error = systemError("socketpair");
        return false;
    }
    // Out of the way of descriptors 3 and 4, which the child's copies are put on.
    theirs = ::fcntl(fds[1], F_DUPFD_CLOEXEC, firstSpareDescriptor);
    ::close(fds[1]);
    ours = fds[0];
    if (theirs < 0) {
        // The text is made before the close below, which may change errno.
        error = systemError("fcntl");
        ::close(ours);
        // ours refers to the process's own descriptor field: left as it was, closePipes() would
        // close the same number a second time.
        ours = -1;
        return false;
    }
    ::shutdown(ours, SHUT_RD);
    ::shutdown(theirs, SHUT_WR);
    ::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK);
    return true;
}

}  // namespace

// Searches the folders of PATH in order, as a shell does. An empty entry means the current folder:
// "/a::/b" tries /a, then ".", then /b.
std::optional<std::filesystem::path> FfmpegProcess::find() {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        if (folder.empty()) {
            folder = ".";
        }
        const std::filesystem::path candidate = std::filesystem::path(folder) / "ffmpeg";
        std::error_code error;
        // A folder can have the execute bit as well, so access() alone would accept a folder
        // called ffmpeg.
        if (std::filesystem::is_regular_file(candidate, error) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        folders.remove_prefix(colon + 1);
    }
}

// Gives the running process, or null with the reason in error. On an early return the half-built
// object's destructor runs finish(), which closes whatever sockets were already made.
std::unique_ptr<FfmpegProcess> FfmpegProcess::start(const std::filesystem::path& program,
                                                    const std::vector<std::string>& args,
                                                    bool withAudio, std::string& error,
                                                    std::chrono::milliseconds stallLimit) {
    std::unique_ptr<FfmpegProcess> process(new FfmpegProcess());
    process->stallLimit_ = stallLimit;
    int videoTheirs = -1;
    int audioTheirs = -1;
    if (!makeChannel(process->video_.fd, videoTheirs, error)) {
        return nullptr;
    }
    if (withAudio && !makeChannel(process->audio_.fd, audioTheirs, error)) {
        ::close(videoTheirs);
        return nullptr;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // ffmpeg prints nothing on stdout, but stdout is the program's console: keep it so.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The copy that dup2 makes has no close-on-exec flag, so 3 stays open in ffmpeg while the
    // original ends, which do have it, close there. If ffmpeg kept our sending end, it would not
    // see its input end.
    posix_spawn_file_actions_adddup2(&actions, videoTheirs, 3);
    if (withAudio) {
        posix_spawn_file_actions_adddup2(&actions, audioTheirs, 4);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The file-size limit ends ffmpeg as it would anywhere (the launcher ignores it for
    // itself, so that its own writes fail with a reason instead).
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A process group of its own keeps a Ctrl-C at the terminal from reaching ffmpeg, which can
    // then still complete the file while this program winds down.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<char*> argv;
    std::string name = "ffmpeg";
    argv.push_back(name.data());
    // argv needs writable char pointers, so the arguments are copied. The pointers lead into these
    // strings: copies and name must stay unchanged until the spawn is done.
    std::vector<std::string> copies = args;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // posix_spawn returns the error number rather than setting errno, hence strerror(failed)
    // below.
    const int failed =
        posix_spawn(&process->pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(videoTheirs);
    if (audioTheirs >= 0) {
        ::close(audioTheirs);
    }
    if (failed != 0) {
        // After a failed spawn the pid has no defined value; -1 keeps finish() from signalling or
        // waiting for some other process.
        process->pid_ = -1;
        error = "cannot start " + program.string() + ": " + std::strerror(failed);
        return nullptr;
    }
    return process;
}

// Can block while ffmpeg takes the rest and exits. Call finish() first where the outcome matters,
// as it is lost here.
FfmpegProcess::~FfmpegProcess() {
    finish();
}

// Beyond recording a failure, this marks ffmpeg as one to be killed, not waited for: finish()
// sends SIGKILL and reap() then blocks until it is gone.
void FfmpegProcess::abandon(const std::string& why) {
    abandoned_ = true;
    fail(why);
}

// The first reason stands, since later errors tend to follow from it.
void FfmpegProcess::fail(const std::string& why) {
    if (ok_) {
        ok_ = false;
        error_ = why;
    }
}

// Sends until the queue is empty or the socket is full, without waiting. A full socket counts as
// success; false means the reader is gone.
bool FfmpegProcess::writeSome(Pipe& pipe) {
    while (pipe.left() > 0) {
        const ssize_t n = ::send(pipe.fd, pipe.pending.data() + pipe.offset, pipe.left(),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            pipe.offset += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        fail("ffmpeg stopped reading");
        return false;
    }
    // Sent bytes are dropped only once they are more than half the buffer, so an erase moves fewer
    // bytes than were sent: with 60 of 100 gone, 40 move.
    if (pipe.offset == pipe.pending.size()) {
        pipe.pending.clear();
        pipe.offset = 0;
    } else if (pipe.offset > pipe.pending.size() / 2) {
        pipe.pending.erase(pipe.pending.begin(),
                           pipe.pending.begin() + static_cast<std::ptrdiff_t>(pipe.offset));
        pipe.offset = 0;
    }
    return true;
}

// Sends from both queues until at most videoLimit bytes of video are left and, with drainAudio, no
// audio. With finishing set, an earlier end request does not cut it short, only a new one: if one
// Ctrl-C ended the run, the count starts at 1 and a second Ctrl-C abandons the file.
bool FfmpegProcess::pump(std::size_t videoLimit, bool drainAudio, bool finishing) {
    const unsigned requestsAtStart = endRequests();
    auto lastProgress = Clock::now();
    while (ok_) {
        const std::size_t leftBefore = video_.left() + audio_.left();
        if (!writeSome(video_) || (audio_.fd >= 0 && !writeSome(audio_))) {
            return false;
        }
        const bool audioDone = !drainAudio || audio_.left() == 0;
        if (video_.left() <= videoLimit && audioDone) {
            return true;
        }
        // The stall limit runs from the last byte taken, not from the call, so a slow ffmpeg that
        // keeps reading is not given up.
        if (video_.left() + audio_.left() < leftBefore) {
            lastProgress = Clock::now();
        }
        if (!finishing && endRequests() != 0) {
            return true;  // the run is ending: what is queued goes at the finish
        }
        if (finishing && endRequests() != requestsAtStart) {
            abandon("ended by a signal before ffmpeg had taken everything: the file is incomplete");
            return false;
        }
        const auto waited = Clock::now() - lastProgress;
        if (waited >= stallLimit_) {
            abandon("ffmpeg has taken nothing for " + secondsText(stallLimit_) +
                    ": the file is incomplete");
            return false;
        }
        pollfd waits[2] = {};
        nfds_t count = 0;
        for (Pipe* pipe : {&video_, &audio_}) {
            if (pipe->fd >= 0 && pipe->left() > 0) {
                waits[count++] = {pipe->fd, POLLOUT, 0};
            }
        }
        // Short waits, so that an end request is seen soon even when no signal
        // interrupts the poll (it may have come just before).
        const auto wait = std::min<Clock::duration>(stallLimit_ - waited, pollSlice);
        // Rounded up, since a remainder under 1 ms would become 0 and make the loop spin.
        const int waitMs =
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
        if (::poll(waits, count, waitMs) < 0 && errno != EINTR) {
            fail(systemError("poll"));
            return false;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if ((waits[i].revents & (POLLERR | POLLHUP)) != 0) {
                fail("ffmpeg stopped reading");
                return false;
            }
        }
    }
    return false;
}

// Bytes go straight to the socket only while nothing is queued before them, which keeps the stream
// in order.
bool FfmpegProcess::queue(Pipe& pipe, std::span<const uint8_t> bytes) {
    if (!ok_ || pipe.fd < 0) {
        return false;
    }
    // With nothing queued, hand the bytes over directly and keep only what is left.
    std::size_t sent = 0;
    while (pipe.left() == 0 && sent < bytes.size()) {
        const ssize_t n =
            ::send(pipe.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            fail("ffmpeg stopped reading");
            return false;
        }
    }
    pipe.pending.insert(pipe.pending.end(), bytes.begin() + static_cast<std::ptrdiff_t>(sent),
                        bytes.end());
    return true;
}

// The limit is 1,843,200 bytes. A 640x480 frame has 921,600, so with two frames queued the call
// returns and with a third it waits until one frame's worth has gone.
bool FfmpegProcess::writeVideo(std::span<const uint8_t> bytes) {
    return queue(video_, bytes) && pump(videoQueueLimitBytes, false, false);
}

// The limit is the video already queued, so pump() makes one pass and returns without waiting;
// audio not taken stays queued.
bool FfmpegProcess::writeAudio(std::span<const uint8_t> bytes) {
    return queue(audio_, bytes) && pump(video_.left(), false, false);
}

// Waits until the queued audio is taken, then closes the socket so that ffmpeg sees the end of the
// sound while video may go on. Without audio it just reports the state so far.
bool FfmpegProcess::endAudio() {
    if (!ok_ || audio_.fd < 0) {
        return ok_;
    }
    const bool handed = pump(video_.left(), true, true);
    ::close(audio_.fd);
    audio_.fd = -1;
    audio_.pending.clear();
    audio_.offset = 0;
    return handed;
}

void FfmpegProcess::closePipes() {
    for (Pipe* pipe : {&video_, &audio_}) {
        if (pipe->fd >= 0) {
            ::close(pipe->fd);
            pipe->fd = -1;
        }
    }
}

int FfmpegProcess::reap() {
    const unsigned requestsAtStart = endRequests();
    const auto start = Clock::now();
    int status = 0;
    for (;;) {
        // Once abandoned, ffmpeg has been sent SIGKILL and is sure to end, so this wait may block.
        const pid_t got = ::waitpid(pid_, &status, abandoned_ ? 0 : WNOHANG);
        if (got == pid_) {
            break;
        }
        if (got < 0 && errno != EINTR) {
            return -1;
        }
        if (got == 0 && (endRequests() != requestsAtStart || Clock::now() - start >= stallLimit_)) {
            // It will not end by itself: a stopped ffmpeg ends only this way.
            ::kill(pid_, SIGKILL);
            abandon(endRequests() != requestsAtStart
                        ? "ended by a signal before ffmpeg had finished the file"
                        : "ffmpeg did not finish the file within " + secondsText(stallLimit_));
        } else if (got == 0) {
            std::this_thread::sleep_for(reapPollInterval);
        }
    }
    // The system may give a reaped pid to another process, so it must not be signalled again.
    pid_ = -1;
    return status;
}

// Safe to repeat: later calls, the destructor's too, return the first outcome.
bool FfmpegProcess::finish() {
    if (finished_) {
        return ok_;
    }
    finished_ = true;
    if (ok_) {
        pump(0, true, true);
    }
    closePipes();
    if (pid_ > 0) {
        // An ffmpeg that stalled will not end by itself.
        if (abandoned_) {
            ::kill(pid_, SIGKILL);
        }
        const int status = reap();
        // ffmpeg's own message (on stderr) says more than a broken pipe does.
        if (status < 0) {
            fail(systemError("waitpid"));
        } else if (abandoned_) {
            // Killed by us: the reason given stands.
        } else if (WIFSIGNALED(status)) {
            // Set directly, since fail() would keep an earlier "ffmpeg stopped reading", which is
            // only a consequence of ffmpeg's end.
            ok_ = false;
            error_ = "ffmpeg was ended by " + signalDescription(WTERMSIG(status));
        } else if (WEXITSTATUS(status) != 0) {
            ok_ = false;
            error_ = "ffmpeg failed with exit status " + std::to_string(WEXITSTATUS(status));
        }
    }
    return ok_;
}

}  // namespace host
