// The window's screenshot key: numbered files in a folder, never over an existing one.
#include "platform/host/numbered_screenshots.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>

#include "platform/host/png_writer.h"
#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

pc::DisplayImage picture(uint8_t shade) {
    pc::DisplayImage image;
    image.width = 3;
    image.height = 2;
    image.rgb.assign(18, shade);
    return image;
}

TEST(NumberedScreenshots, CountUpAndSkipFilesThatExist) {
    testing_support::ScratchFolder folder;
    folder.write("taedquen-0002.png", "someone else's");
    host::NumberedScreenshots shots(folder.path());
    std::string error;
    EXPECT_EQ(shots.save(picture(10), error), folder.path() / "taedquen-0001.png") << error;
    EXPECT_EQ(shots.save(picture(20), error), folder.path() / "taedquen-0003.png") << error;
    // A file that appears behind our back is not overwritten either.
    folder.write("taedquen-0004.png", "appeared meanwhile");
    EXPECT_EQ(shots.save(picture(30), error), folder.path() / "taedquen-0005.png") << error;

    const auto first = host_tests::readPng(folder.path() / "taedquen-0001.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rgb, picture(10).rgb);
    const auto third = host_tests::readPng(folder.path() / "taedquen-0005.png");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->rgb, picture(30).rgb);
    EXPECT_FALSE(host_tests::readPng(folder.path() / "taedquen-0002.png"));
}

TEST(NumberedScreenshots, AnUnwritableFolderIsAnErrorNotACrash) {
    host::NumberedScreenshots shots("/nonexistent/folder");
    std::string error;
    EXPECT_TRUE(shots.save(picture(1), error).empty());
    EXPECT_NE(error.find("/nonexistent/folder/taedquen-0001.png"), std::string::npos) << error;
}

// Files may grow to a few bytes only, as on a disk that is all but full: the last bytes of
// a PNG fail only when the file is closed.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(NumberedScreenshots, AFullDiskIsReportedWithItsReasonAndLeavesNoFile) {
    testing_support::ScratchFolder folder;
    host::NumberedScreenshots shots(folder.path());
    std::string error;
    {
        FileSizeLimit limit(16);
        EXPECT_TRUE(shots.save(picture(1), error).empty());
    }
    EXPECT_EQ(error, "cannot write " + (folder.path() / "taedquen-0001.png").string() +
                         ": File too large");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    // The same through the writer alone, onto a device that is always full.
    EXPECT_EQ(host::writePng("/dev/full", picture(1)),
              "cannot write /dev/full: No space left on device");
}

}  // namespace
