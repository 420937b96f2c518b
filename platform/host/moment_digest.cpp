/*
 * Ties a saved moment to the exact bytes its run worked from. savedMomentOf collects the run's
 * speed, card and inputs and has digestOf read each opened file again; differingFile later repeats
 * that reading on the files the drives give and names the first mismatch. Both go through
 * digestFile, so size and CRC-32 are computed alike on either side. writeNewFile stands apart and
 * puts finished text on disk.
 */
#include "platform/host/moment_digest.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/host/quoted_input.h"

namespace host {

namespace {

// The file's size and CRC-32, or why it cannot be read.
bool digestFile(const std::filesystem::path& file, FileDigest& digest, std::string& why) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                             std::fclose);
    if (!in) {
        why = file.string() + ": " + std::strerror(errno);
        return false;
    }
    // Zlib's starting value; each chunk then continues the same CRC, so a file of any size needs
    // only the 64 KiB buffer.
    uLong crc = crc32(0, nullptr, 0);
    uint64_t size = 0;
    unsigned char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) {
        crc = crc32(crc, chunk, static_cast<uInt>(got));
        size += got;
    }
    // fread gives 0 at the end and on an error alike; without this test a file read halfway would
    // get the digest of its first part.
    if (std::ferror(in.get()) != 0) {
        why = file.string() + ": " + std::strerror(errno);
        return false;
    }
    digest.present = true;
    digest.sizeBytes = size;
    digest.crc32 = static_cast<uint32_t>(crc);
    return true;
}

}  // namespace

std::vector<FileDigest> digestOf(const std::vector<pc::OpenedFile>& opened, std::string& error) {
    std::vector<FileDigest> files;
    for (const pc::OpenedFile& file : opened) {
        FileDigest digest;
        digest.dosPath = file.dosPath;
        // A file without a host path keeps present false, which records that the run found none.
        if (file.host && !digestFile(*file.host, digest, error)) {
            return {};
        }
        files.push_back(std::move(digest));
    }
    return files;
}

std::string differingFile(const SavedMoment& moment, const pc::DosFiles& drives) {
    for (const FileDigest& file : moment.files) {
        const auto host = drives.resolve(file.dosPath);
        const std::string named = quotedInput(file.dosPath, 255);
        if (!file.present) {
            if (host) {
                return named + " is there (" + host->string() + "), where the run found none";
            }
            continue;
        }
        if (!host) {
            return named + " is missing, which the run read";
        }
        FileDigest now;
        std::string why;
        if (!digestFile(*host, now, why)) {
            return named + " cannot be read: " + why;
        }
        if (now.sizeBytes != file.sizeBytes || now.crc32 != file.crc32) {
            return named + " (" + host->string() + ") differs from the file the run read";
        }
    }
    return {};
}

std::optional<SavedMoment> savedMomentOf(const pc::Machine& machine, const pc::Moment& moment,
                                         const pc::SoundCardConfig& card, std::string& why) {
    SavedMoment saved;
    saved.moment = whenOf(moment);
    const pc::Moments& moments = machine.moments();
    saved.framesPerSecond = moments.startFramesPerSecond();
    saved.soundCard = card;
    saved.inputs = moments.inputsBefore(moment);
    if (const auto ended = moments.log().keysEnded()) {
        // A point moment leaves out an end of keys on its own stamp; for a frame, the machine's
        // current stamp stands for the moment and is itself included.
        const bool before = moment.kind == pc::Moment::Kind::point ? *ended < moment.stamp
                                                                   : *ended <= machine.inputStamp();
        if (before) {
            saved.keysEnded = ended;
        }
    }
    saved.files = digestOf(machine.files().opened(), why);
    // digestOf gives an empty list on failure and also when the run opened nothing; only the first
    // case is an error.
    if (saved.files.empty() && !machine.files().opened().empty()) {
        return std::nullopt;
    }
    return saved;
}

std::string writeNewFile(const std::filesystem::path& file, const std::string& text) {
    // O_EXCL makes the test and the creation one step, so a file that appears in between is not
    // overwritten.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return file.string() + ": " +
               (errno == EEXIST ? std::string("there is a file of that name already")
                                : std::strerror(errno));
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string why = file.string() + ": " + std::strerror(errno);
            ::close(fd);
            return why;
        }
        written += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) {
        return file.string() + ": " + std::strerror(errno);
    }
    return {};
}

}  // namespace host
