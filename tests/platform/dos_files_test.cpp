/*
 * Checks the DOS-style file and heap services. The platform calls take no machine argument and act
 * on the test machine that is alive, so it must be built first. File tests fill a scratch folder
 * on the host, map it or a part of it to a drive letter and open DOS paths through that drive.
 * Heap tests look at the addresses handed out, and run failing calls as a program so that the
 * runtime error comes back as an exit status.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/services.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::TestMachine;

struct OpenCase {
    const char* path;
    bool found;
};

// Each path opens (and is closed again) or not, as the case says; nothing stays open.
template <std::size_t N>
void expectOpens(TestMachine& t, const OpenCase (&cases)[N]) {
    for (const OpenCase& c : cases) {
        platform::ByteFile file;
        const uint16_t result = platform::openByteFile(file, c.path, platform::FileMode::readOnly);
        EXPECT_EQ(result == 0, c.found) << c.path;
        if (result == 0) {
            platform::closeByteFile(file);
        }
    }
    // Counted after hits and misses alike: a close that did nothing, or a refused open that kept
    // its handle, would show here.
    EXPECT_EQ(t.machine.files().openCount(), 0);
}

TEST(DosFiles, MapsDrivesCaseInsensitivelyAndNeverAboveTheRoot) {
    TestMachine t;
    ScratchFolder folder;
    folder.write("drive/TaEdQuen/Ship.asc", "x");
    folder.write("outside.txt", "secret");
    // Only the inner folder is the drive, so outside.txt lies one level above its root, where a
    // path that climbed would find it.
    t.machine.files().mapDrive('C', folder.path() / "drive");
    // A path without a drive letter or a leading backslash is looked up from the root of C here. A
    // folder does not open as a file, and a trailing space is not trimmed.
    const OpenCase cases[] = {
        {"C:\\TaEdQuen\\ship.asc", true},    {"c:\\TAEDQUEN\\SHIP.ASC", true},
        {"C:\\TaEdQuen\\.\\ship.asc", true}, {"C:TaEdQuen\\ship.asc", true},
        {"\\TaEdQuen\\ship.asc", true},      {"C:\\TaEdQuen\\..\\TaEdQuen\\ship.asc", true},
        {"C:\\..\\outside.txt", false},      {"C:\\TaEdQuen\\..\\..\\outside.txt", false},
        {"D:\\TaEdQuen\\ship.asc", false},   {"C:\\TaEdQuen", false},
        {"C:\\TaEdQuen\\ship.asc ", false},  {"", false},
    };
    expectOpens(t, cases);
}

// Host links inside a drive are followed only as far as the drive's folder reaches.
TEST(DosFiles, LinksThatLeaveTheDriveAreRefused) {
    TestMachine t;
    ScratchFolder folder;
    folder.write("drive/TaEdQuen/ship.asc", "ship");
    folder.write("outside/secret.txt", "secret");
    const auto drive = folder.path() / "drive";
    std::filesystem::create_symlink(folder.path() / "outside" / "secret.txt",
                                    drive / "TaEdQuen" / "blood.wav");
    std::filesystem::create_directory_symlink(folder.path() / "outside", drive / "Music");
    std::filesystem::create_symlink("ship.asc", drive / "TaEdQuen" / "copy.asc");
    std::filesystem::create_directory_symlink("TaEdQuen", drive / "Models");
    // D's root is itself a link, so links have to be judged against the folder it leads to, or
    // nothing on D would open.
    std::filesystem::create_directory_symlink(drive, folder.path() / "linked-drive");
    t.machine.files().mapDrive('C', drive);
    t.machine.files().mapDrive('D', folder.path() / "linked-drive");
    const OpenCase cases[] = {
        {"C:\\TaEdQuen\\blood.wav", false},  // a file link to outside the drive
        {"C:\\Music\\secret.txt", false},    // a folder link to outside the drive
        {"C:\\MUSIC\\SECRET.TXT", false},
        {"C:\\TaEdQuen\\copy.asc", true},  // links that stay inside
        {"C:\\Models\\ship.asc", true},
        {"D:\\TaEdQuen\\ship.asc", true},  // a drive mapped through a link
        {"D:\\Music\\secret.txt", false},
    };
    expectOpens(t, cases);
}

TEST(DosFiles, ReadWriteOpenOfAReadOnlyFileIsRefused) {
    TestMachine t;
    ScratchFolder folder;
    const auto file = folder.write("ro.bin", "abc");
    chmod(file.c_str(), 0444);
    t.machine.files().mapDrive('C', folder.path());
    platform::ByteFile f;
    // Refused outright rather than opened for reading only; the same file then opens when only
    // reading is asked for.
    EXPECT_EQ(platform::openByteFile(f, "C:\\ro.bin", platform::FileMode::readWrite),
              platform::errorAccessDenied);
    EXPECT_EQ(platform::openByteFile(f, "C:\\ro.bin", platform::FileMode::readOnly), 0);
}

TEST(DosFiles, ByteFilesSeekReadAndSeeTheirEnd) {
    TestMachine t;
    ScratchFolder folder;
    folder.write("m.bin", "0123456789");
    t.machine.files().mapDrive('C', folder.path());
    platform::ByteFile f;
    ASSERT_EQ(platform::openByteFile(f, "C:\\m.bin", platform::FileMode::readOnly), 0);
    // Three of the ten bytes are left, so a request for five returns 3 and is no error.
    platform::seekByteFile(f, 7);
    uint8_t bytes[5] = {};
    EXPECT_FALSE(platform::byteFileAtEnd(f));
    EXPECT_EQ(platform::readBytes(f, bytes, 5), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), "789");
    EXPECT_TRUE(platform::byteFileAtEnd(f));
    platform::closeByteFile(f);
}

// A sparse file: positions and sizes past 4 GiB are not taken modulo 2^32.
TEST(DosFiles, ByteFilesBeyondFourGiBReadToTheirEnd) {
    TestMachine t;
    ScratchFolder folder;
    constexpr uint64_t fourGiB = uint64_t{1} << 32;
    const auto path = folder.write("big.bin", "");
    std::filesystem::resize_file(path, fourGiB + 100);
    t.machine.files().mapDrive('C', folder.path());
    platform::ByteFile f;
    ASSERT_EQ(platform::openByteFile(f, "C:\\big.bin", platform::FileMode::readOnly), 0);
    platform::seekByteFile(f, 47);
    EXPECT_FALSE(platform::byteFileAtEnd(f)) << "47 is below 4 GiB + 100, not above 100";
    // Taken modulo 2^32 the size would be 100, and 200 would lie past the end.
    platform::seekByteFile(f, 200);
    EXPECT_FALSE(platform::byteFileAtEnd(f));
    // Ten bytes remain; a position cut to 90 in a file of full size would give all 16.
    platform::seekByteFile(f, fourGiB + 90);
    EXPECT_FALSE(platform::byteFileAtEnd(f));
    uint8_t bytes[16] = {};
    EXPECT_EQ(platform::readBytes(f, bytes, 16), 10);
    EXPECT_TRUE(platform::byteFileAtEnd(f));
    platform::closeByteFile(f);
}

TEST(Heap, BlocksNeverCrossA64KiBPageAndExhaustionIsARuntimeError) {
    TestMachine t;
    for (int i = 0; i < 60; ++i) {
        const uint16_t length = static_cast<uint16_t>(1000 + i * 523);
        const platform::FarPtr block = platform::heapAllocate(length);
        const uint32_t start = platform::physicalAddress(block);
        // First and last byte must share the upper address bits, since a DMA transfer does not
        // carry into the next 64 KiB page.
        EXPECT_EQ(start >> 16, (start + length - 1) >> 16) << "block " << i;
        // Blocks 0, 5, 10 and so on are kept, so later requests, up to 31857 bytes, meet a heap
        // with holes.
        if (i % 5 != 0) {
            platform::heapFree(block, length);
        }
    }
    const auto status = t.run([] {
        // Nothing is freed, so only the runtime error ends this loop.
        for (;;) {
            platform::heapAllocate(64000);
        }
    });
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, platform::errorHeapOverflow);
    EXPECT_TRUE(t.console.output.starts_with("Runtime error 203 at "));
}

TEST(Heap, FreeingABlockTwiceIsARuntimeError) {
    TestMachine t;
    const platform::FarPtr block = platform::heapAllocate(320);
    platform::heapFree(block, 320);
    // The second free runs as a program, which turns its error into the status compared here.
    EXPECT_EQ(t.run([&] { platform::heapFree(block, 320); }), platform::errorInvalidPointer);
}

}  // namespace
