/*
 * Starts child programs for the tests, drives them and reads back what they leave behind. A
 * Process forks one program with its output going to temporary files, and reads those into the
 * result once the child has been reaped. WindowRun puts the program's binary on a private X server
 * from VirtualDisplay, and sends keys and reads titles through short xdotool runs polled by
 * waitUntil. The display must therefore be up before the program starts, and the program is ended
 * before the display goes. A process id of -1 stands for no child left to signal or reap. The
 * remaining functions turn PNG, WAV, raw and font bytes into values a test can compare, and
 * expectedScreen draws a text screen to compare with.
 */
#include "tests/host/host_tools.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/test_machine.h"

// POSIX leaves this declaration to the program; the posix_spawn calls below hand it on so that
// their children get the test's own environment.
extern char** environ;

namespace host_tests {

// An empty entry in PATH means the current folder, so it is searched as ".".
std::optional<std::filesystem::path> findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const auto candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        // A folder passes the X_OK check too when it can be entered, so the candidate must also be
        // a regular file.
        if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// A failure in the child shows as its exit status: 126 when the folder cannot be entered, 127 when
// the program cannot be executed.
Process::Process(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                 const Environment& environment, int input) {
    static int count = 0;
    // The process id keeps test programs running in parallel apart, the count keeps the runs
    // within one apart. The names are made before the fork because the child writes the files and
    // the parent reads them.
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(++count);
    out_ = std::filesystem::temp_directory_path() / ("host-test-out-" + tag);
    err_ = std::filesystem::temp_directory_path() / ("host-test-err-" + tag);
    pid_ = ::fork();
    if (pid_ == 0) {
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        // Without an input the child reads end of file at once, rather than taking keys from the
        // terminal the tests run in.
        const int in = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
}

// A test that stops early (a failed assertion) must not wait for ever on a run that waits
// for keys: a child still running is asked to end, then killed.
Process::~Process() {
    // finished() reaps a child that has ended and clears pid_, so the signal below goes only to
    // one still running.
    if (pid_ > 0 && !finished()) {
        ::kill(pid_, SIGTERM);
        // 100 steps of 50 ms give the child about five seconds to end by itself before SIGKILL.
        for (int i = 0; i < 100 && !finished(); ++i) {
            ::usleep(50'000);
        }
        if (!finished()) {
            ::kill(pid_, SIGKILL);
        }
    }
    // Reaps the child after a SIGKILL, and does nothing when finished() has already collected it.
    wait();
}

// Asks without blocking. The call that finds the child ended also reaps it and collects its
// output, so later calls answer from pid_ alone.
bool Process::finished() {
    if (pid_ <= 0) {
        return true;
    }
    int status = 0;
    // waitpid gives 0 while the child still runs.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) {
        return false;
    }
    collect(status);
    return true;
}

// Only asks the child to end; wait() or finished() must still reap it.
void Process::stop() {
    if (!finished()) {
        ::kill(pid_, SIGTERM);
    }
}

// Called once, right after the child was reaped. pid_ is cleared because the system may give the
// number to another process, which a later kill would hit.
void Process::collect(int status) {
    pid_ = -1;
    // The shell's convention: a child ended by SIGTERM, signal 15, gives 143.
    result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result_.out = testing_support::readFile(out_);
    result_.err = testing_support::readFile(err_);
    // With an error code remove() does not throw, so a file that was never created does no harm.
    std::error_code ignored;
    std::filesystem::remove(out_, ignored);
    std::filesystem::remove(err_, ignored);
}

// Can be called again: the result is kept and returned each time.
ProcessRun Process::wait() {
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        collect(status);
    }
    return result_;
}

ProcessRun runProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                      const Environment& environment) {
    // The temporary is already reaped when its destructor runs, so nothing is signalled there.
    return Process(argv, folder, environment).wait();
}

// A file that is absent or only half written gives nullopt, which lets waitForPng call this until
// the picture is whole.
std::optional<pc::DisplayImage> readPng(const std::filesystem::path& file) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, file.c_str()) == 0) {
        return std::nullopt;
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer from it: three bytes a pixel,
    // whatever the file's own format.
    png.format = PNG_FORMAT_RGB;
    pc::DisplayImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

// The bytes are taken as they are; the caller sees to it that there are width * height * 3 of
// them.
pc::DisplayImage rawRgb(const std::string& bytes, int width, int height) {
    pc::DisplayImage image;
    image.width = width;
    image.height = height;
    image.rgb.assign(bytes.begin(), bytes.end());
    return image;
}

// A 4-byte header (36h 04h, mode, 16 rows), then the glyphs.
std::optional<std::vector<uint8_t>> psfGlyphs(const char* file) {
    // gzopen reads an uncompressed file as it stands, so both kinds of font file work.
    gzFile in = gzopen(file, "rb");
    if (in == nullptr) {
        return std::nullopt;
    }
    // 4 + 256 * 16 = 4100 bytes. Whatever follows the glyphs in the file is not read, and a
    // shorter file is refused below.
    std::vector<uint8_t> bytes(4 + 256 * 16);
    const int got = gzread(in, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(in);
    if (got != static_cast<int>(bytes.size()) || bytes[0] != 0x36 || bytes[1] != 0x04 ||
        bytes[3] != 16) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(bytes.begin() + 4, bytes.end());
}

// Cells are 9 by 16 dots, so 720x400 holds 80 columns and 25 rows. Nothing is clipped: rows and
// cursor must lie within that, and glyphs must hold 16 bytes for each character used.
pc::DisplayImage expectedScreen(const std::vector<uint8_t>& glyphs,
                                const std::vector<std::string>& rows, int cursorColumn,
                                int cursorRow) {
    pc::DisplayImage image{720, 400, std::vector<uint8_t>(720 * 400 * 3, 0)};
    auto light = [&](int x, int y) {
        uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * 720 + x) * 3;
        p[0] = p[1] = p[2] = 0xAA;
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            // char may be signed; without the cast a character above 127 would give a negative
            // index.
            const auto character = static_cast<uint8_t>(rows[r][c]);
            for (int line = 0; line < 16; ++line) {
                const uint8_t bits = glyphs[character * 16u + static_cast<unsigned>(line)];
                for (int dot = 0; dot < 8; ++dot) {
                    // The top bit is the leftmost dot. A glyph has eight dots, so the ninth column
                    // of its cell stays black.
                    if ((bits >> (7 - dot)) & 1) {
                        light(static_cast<int>(c) * 9 + dot, static_cast<int>(r) * 16 + line);
                    }
                }
            }
        }
    }
    // The cursor covers two lines over all nine dots, the ninth column included.
    for (int line = 13; line <= 14; ++line) {
        for (int dot = 0; dot < 9; ++dot) {
            light(cursorColumn * 9 + dot, cursorRow * 16 + line);
        }
    }
    return image;
}

// Starts one Xvfb that picks a free display number; gives the number, or "" when it failed.
std::string VirtualDisplay::startServer(const std::filesystem::path& xvfb) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return {};
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-wr"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps the writing end, whose number it gets after -displayfd, and drops the
    // reading end.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0) {
        pid_ = -1;
        ::close(fds[0]);
        return {};
    }
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    // The parent has closed its own writing end, so a server that gives up brings end of file here
    // at once; one that stays silent is given ten seconds for each byte.
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&wait, 1, 10'000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(fds[0]);
    // No number means the server ended or never got ready: it is reaped here, so that the next
    // attempt can reuse pid_.
    if (number.empty()) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    return number;
}

VirtualDisplay::VirtualDisplay() {
    const auto xvfb = findTool("Xvfb");
    if (!xvfb) {
        return;
    }
    // Servers started at the same moment by parallel tests can race for one display number,
    // and the loser gives up: try again.
    std::string number;
    for (int attempt = 0; attempt < 5 && number.empty(); ++attempt) {
        number = startServer(*xvfb);
    }
    if (number.empty()) {
        return;
    }
    // Set only once a server has reported its number.
    name_ = ":" + number;
    if (const auto wm = findTool("evilwm")) {
        // "fixed" is built into the X server; evilwm's default font comes from font
        // packages and without it evilwm gives up at once.
        std::vector<std::string> wmArgs = {"evilwm", "--display", name_,  "--bw",
                                           "0",      "-fn",       "fixed"};
        std::vector<char*> wmArgv;
        for (std::string& a : wmArgs) {
            wmArgv.push_back(a.data());
        }
        wmArgv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&windowManager_, wm->c_str(), &quiet, nullptr, wmArgv.data(), environ) !=
            0) {
            windowManager_ = -1;
        }
        posix_spawn_file_actions_destroy(&quiet);
        // Until it has taken over the root window (it names its check window there), before
        // the first client maps one; one that gives up or never does leaves none.
        if (const auto xprop = findTool("xprop"); xprop && windowManager_ > 0) {
            // Set when the wait itself has reaped the window manager; it must then be neither
            // signalled nor waited for again.
            bool gone = false;
            const bool tookOver = waitUntil(
                [&] {
                    gone = ::waitpid(windowManager_, nullptr, WNOHANG) == windowManager_;
                    const auto check = runProcess(
                        {xprop->string(), "-display", name_, "-root", "_NET_SUPPORTING_WM_CHECK"},
                        std::filesystem::temp_directory_path());
                    // A window manager that has gone ends the wait early, and tookOver is then
                    // true as well; that is why gone is tested separately below.
                    return gone || check.out.find("window id") != std::string::npos;
                },
                std::chrono::seconds(20));
            if (!gone && !tookOver) {
                ::kill(windowManager_, SIGTERM);
                ::waitpid(windowManager_, nullptr, 0);
            }
            if (gone || !tookOver) {
                windowManager_ = -1;
            }
        }
    }
}

VirtualDisplay::~VirtualDisplay() {
    stopServer();
}

// The window manager goes first, as it is a client of the server. Clearing each id makes a second
// call harmless.
void VirtualDisplay::stopServer() {
    if (windowManager_ > 0) {
        ::kill(windowManager_, SIGTERM);
        ::waitpid(windowManager_, nullptr, 0);
        windowManager_ = -1;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

namespace {

// Goes from the highest byte down: 40h 1Fh 00h 00h gives 1F40h, or 8000. The caller makes sure
// that four bytes are there.
uint32_t le32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

}  // namespace

// Gives -1 for a file whose header does not match its length, which sets it apart from a finished
// capture without sound, 0.
int64_t wavDataBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
        bytes.compare(36, 4, "data") != 0) {
        return -1;
    }
    const uint32_t data = le32(bytes, 40);
    // An odd data length is followed by one padding byte that it does not count: 8001 bytes of
    // data make a file of 8046, with 8038 in the RIFF size.
    if (le32(bytes, 4) != bytes.size() - 8 || 44 + data + (data & 1) != bytes.size()) {
        return -1;
    }
    return data;
}

std::optional<pc::DisplayImage> VirtualDisplay::grab(const std::filesystem::path& scratch) const {
    // Each grab in a folder uses the same file name, so two must not run there at once.
    const auto file = scratch / "screen.png";
    const auto run =
        runProcess({"import", "-display", name_, "-window", "root", file.string()}, scratch);
    if (run.status != 0) {
        return std::nullopt;
    }
    return readPng(file);
}

// The condition is tested before the clock, so it is tried at least once even with no time
// allowed. A slow condition can overrun the timeout, as it is not interrupted.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

WindowRun::WindowRun() : display_(std::make_unique<VirtualDisplay>()) {}

// The program is ended and reaped while its terminal and display still exist, so it does not lose
// either while running.
WindowRun::~WindowRun() {
    if (process_) {
        process_->stop();
    }
    process_.reset();
    for (const int fd : {terminal_, terminalsOther_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// giveTerminal must come before this for the program to have the terminal as its stdin.
bool WindowRun::start(const std::vector<std::string>& args, const Environment& environment,
                      std::chrono::milliseconds timeout) {
    if (!display_->running()) {
        return false;
    }
    std::vector<std::string> argv = {testing_support::binaryPath().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    Environment variables = windowEnvironment(*display_);
    // Process sets the variables in order and overwrites, so the caller's values win over those of
    // windowEnvironment.
    variables.insert(variables.end(), environment.begin(), environment.end());
    process_ = std::make_unique<Process>(argv, scratch_.path(), variables, terminalsOther_);
    return waitUntil(
               [&] {
                   findWindow();
                   // A program that ends without a window stops the wait at once; the check after
                   // the wait turns that into a failure.
                   return !window_.empty() || process_->finished();
               },
               timeout) &&
           !window_.empty();
}

bool WindowRun::giveTerminal() {
    // The test keeps this side and types into it; the other side can be opened only after grantpt
    // and unlockpt.
    terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0) {
        return false;
    }
    ::fcntl(terminal_, F_SETFD, FD_CLOEXEC);
    // The run's stdin is a copy of it (dup2 drops the flag there).
    terminalsOther_ = ::open(::ptsname(terminal_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return terminalsOther_ >= 0;
}

void WindowRun::typeAtTerminal(const std::string& text) {
    // A run that has ended takes nothing: what it did tells.
    [[maybe_unused]] const ssize_t written = ::write(terminal_, text.data(), text.size());
}

// A failed command usually shows only as empty output, as its status is dropped. The trailing
// newlines go so that titles compare exactly and an empty answer is really empty.
std::string WindowRun::xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto result = runProcess(argv, scratch_.path(), {{"DISPLAY", display_->name()}});
    while (!result.out.empty() && result.out.back() == '\n') {
        result.out.pop_back();
    }
    return result.out;
}

void WindowRun::findWindow() {
    const std::string found = xdotool({"search", "--name", "^taedquen"});
    // The search prints one id a line and the first is taken. When nothing is found, window_
    // becomes empty again.
    window_ = found.substr(0, found.find('\n'));
}

// No name may mean that the remembered id is out of date, so the window is looked for once more
// before giving "".
std::string WindowRun::title() {
    std::string now = window_.empty() ? "" : xdotool({"getwindowname", window_});
    if (now.empty()) {
        findWindow();
        now = window_.empty() ? "" : xdotool({"getwindowname", window_});
    }
    return now;
}

// Typed as a user types, into the window that has the keyboard (the only one), which takes
// them as it takes a person's; keys sent to a window by its id can be lost while it is
// not focused.
void WindowRun::key(const std::string& keys) {
    xdotool({"key", keys});
}

// The key stays down on the X server after xdotool has ended, until keyUp lets it go.
void WindowRun::keyDown(const std::string& keys) {
    xdotool({"keydown", keys});
}

void WindowRun::keyUp(const std::string& keys) {
    xdotool({"keyup", keys});
}

bool WindowRun::waitForTitle(const std::string& part, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return title().find(part) != std::string::npos; }, timeout);
}

bool WindowRun::waitForTitleToBe(const std::string& wanted, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return title() == wanted; }, timeout);
}

// The file may still be growing when this returns; waitForPng waits for a complete picture.
bool WindowRun::waitForFile(const std::filesystem::path& file, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return std::filesystem::exists(file); }, timeout);
}

std::optional<pc::DisplayImage> WindowRun::waitForPng(const std::filesystem::path& file,
                                                      std::chrono::milliseconds timeout) {
    std::optional<pc::DisplayImage> image;
    // The result of the wait is not needed: each try overwrites image, so it is empty after a
    // timeout.
    waitUntil([&] { return (image = readPng(file)).has_value(); }, timeout);
    return image;
}

std::optional<pc::DisplayImage> WindowRun::waitForScreen(
    const std::function<bool(const pc::DisplayImage&)>& shows, std::chrono::milliseconds timeout) {
    std::optional<pc::DisplayImage> screen;
    const bool shown = waitUntil(
        [&] {
            screen = display_->grab(scratch_.path());
            return screen && shows(*screen);
        },
        timeout);
    // After a timeout screen may still hold the last picture, one that did not satisfy shows, so
    // it is not returned.
    return shown ? screen : std::nullopt;
}

// Needs a run that start() has begun. Once this gives true, the child is reaped and its output
// collected.
bool WindowRun::waitForExit(std::chrono::milliseconds timeout) {
    return waitUntil([&] { return process_->finished(); }, timeout);
}

}  // namespace host_tests
