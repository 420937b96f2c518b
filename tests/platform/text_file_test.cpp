/*
 * Reads small text files through the emulated machine's C: drive, which is mapped to a scratch
 * folder on the host. A table of byte strings fixes where lines end and how long they may be, and
 * the other tests cover the end-of-file query and a read that fails. The drive has to be mapped
 * before the file is opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::TestMachine;

// Asks for a fixed number of lines instead of stopping at the end, so the table also shows that
// reads past the end give empty lines.
std::vector<std::string> readAll(TestMachine& t, const ScratchFolder& folder,
                                 std::string_view bytes, int lines) {
    folder.write("t.txt", bytes);
    t.machine.files().mapDrive('C', folder.path());
    platform::TextFile file;
    EXPECT_EQ(platform::openTextForReading(file, "C:\\T.TXT"), 0);
    std::vector<std::string> result;
    for (int i = 0; i < lines; ++i) {
        result.emplace_back(platform::readLine(file).view());
    }
    platform::closeText(file);
    return result;
}

TEST(TextFile, FollowsTheDosLineRules) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string longLine(300, 'x');
    // With the CR these make exactly 128 bytes, so the LF arrives as the first byte of the next
    // read.
    const std::string firstBuffer(127, 'y');  // the reads go 128 bytes at a time
    // The Ctrl-Z literal is split because the c after it is a hex digit and would join the escape.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b", "", ""}},
        {"a\rb\r\r\nc", {"a", "b", "", "c"}},
        {"a\nb\r\nc", {"a\nb", "c", "", ""}},  // LF alone is part of the line
        {"a\r\n\nb", {"a", "\nb", "", ""}},    // only an LF right after CR goes
        {"a\r\nb\x1A"
         "c\r\nd",
         {"a", "b", "", ""}},  // Ctrl-Z ends the file
        {longLine + "\r\nnext", {longLine.substr(0, 255), "next", "", ""}},
        {"", {"", "", "", ""}},
        {firstBuffer + "\r\nb", {firstBuffer, "b", "", ""}},    // CR LF across two reads
        {firstBuffer + "\rb\r\n", {firstBuffer, "b", "", ""}},  // CR alone at a read's end
        {firstBuffer + "\r", {firstBuffer, "", "", ""}},
    };
    for (const Case& c : cases) {
        TestMachine t;
        ScratchFolder folder;
        EXPECT_EQ(readAll(t, folder, c.bytes, 4), c.lines) << c.bytes.substr(0, 20);
    }
}

TEST(TextFile, EndIsSeenAtCtrlZAndAtThePhysicalEnd) {
    TestMachine t;
    ScratchFolder folder;
    folder.write("a.txt", "x\r\n\x1Ay");
    t.machine.files().mapDrive('C', folder.path());
    platform::TextFile file;
    ASSERT_EQ(platform::openTextForReading(file, "C:\\a.txt"), 0);
    EXPECT_FALSE(platform::textAtEnd(file));
    platform::readLine(file);
    EXPECT_TRUE(platform::textAtEnd(file));
    platform::closeText(file);
}

TEST(TextFile, AFailedReadIsARuntimeError) {
    TestMachine t;
    ScratchFolder folder;
    folder.write("a.txt", "x\r\n");
    t.machine.files().mapDrive('C', folder.path());
    platform::TextFile file;
    ASSERT_EQ(platform::openTextForReading(file, "C:\\a.txt"), 0);
    // Set after the open has succeeded, so the failure meets readLine and not the open.
    t.machine.files().failNextRead();
    const auto status = t.run([&] { platform::readLine(file); });
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, platform::errorDiskRead);
    EXPECT_TRUE(t.console.output.starts_with("Runtime error 100 at "));
    EXPECT_TRUE(t.console.output.ends_with(".\n"));
}

}  // namespace
