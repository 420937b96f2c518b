// Standard output through the real binary: the demo's text goes there unless an output
// names it, which then has it alone (a file or a pipe), the text going to stderr; another
// name for the file it writes is refused; a write of the text that fails is said once and
// gives status 1, every output still finished. Past a file-size limit, an output fails with
// its reason and ffmpeg's end is named.
#include <gtest/gtest.h>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::ScratchFolder;

const std::string demoText = "DSP sucsessfully find!";

std::vector<std::string> headlessRun(const std::vector<std::string>& more,
                                     const std::string& end = "f50") {
    std::vector<std::string> args = {"--headless", "--keys", testing_support::passTitleKeys,
                                     "--exit-after", end};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The binary through bash, its stdout and limits as script (with "$@" for the arguments)
// sets them; bash ends with the binary's status.
host_tests::ProcessRun throughShell(const std::string& script, const std::vector<std::string>& args,
                                    const std::filesystem::path& folder) {
    std::vector<std::string> argv = {"bash", "-c", script, testing_support::binaryPath().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return host_tests::runProcess(argv, folder);
}

TEST(StandardOutput, AnOutputNamingItHasItAloneAndTheTextGoesToStderr) {
    ScratchFolder scratch;
    const auto reference = scratch.path() / "reference.wav";
    const auto alone = testing_support::runBinary(headlessRun({"--audio-out", reference.string()}));
    ASSERT_EQ(alone.status, 0) << alone.err;
    ASSERT_NE(alone.out.find(demoText), std::string::npos);
    const std::string wav = testing_support::readFile(reference);
    ASSERT_GT(wav.size(), 10'000u);

    // Standard output on a file: the same bytes as the file of its own.
    const auto toFile = testing_support::runBinary(headlessRun({"--audio-out", "/dev/stdout"}));
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_TRUE(toFile.out == wav) << "stdout holds " << toFile.out.size() << " bytes";
    EXPECT_NE(toFile.err.find(demoText), std::string::npos) << toFile.err;

    // Piped on: the header with the rate comes first, its length unknown; the same samples.
    const auto piped = throughShell(R"("$0" "$@" | cat > piped.wav; exit ${PIPESTATUS[0]})",
                                    headlessRun({"--audio-out", "/dev/stdout"}), scratch.path());
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(piped.err.find(demoText), std::string::npos) << piped.err;
    const std::string streamed = testing_support::readFile(scratch.path() / "piped.wav");
    ASSERT_EQ(streamed.size(), wav.size());
    EXPECT_EQ(streamed.substr(0, 4), "RIFF");
    EXPECT_EQ(streamed.substr(24, 4), wav.substr(24, 4)) << "the rate";
    EXPECT_EQ(streamed.substr(40, 4), std::string("\xDA\xFF\xFF\xFF", 4)) << "the data size";
    EXPECT_TRUE(streamed.substr(44) == wav.substr(44)) << "the samples differ";

    // Another name for the file standard output writes: refused before anything is written.
    const auto same = throughShell(R"(exec "$0" "$@" > same.wav)",
                                   headlessRun({"--audio-out", "same.wav"}), scratch.path());
    EXPECT_EQ(same.status, 2);
    EXPECT_EQ(same.err,
              "taedquen: --audio-out same.wav is the file standard output goes to, where the "
              "demo's text is written: name /dev/stdout instead to give standard output to it "
              "alone\n");
}

TEST(StandardOutput, AFailedWriteOfTheTextIsSaidOnceAndTheOutputsAreFinished) {
    ScratchFolder scratch;
    const auto run =
        throughShell(R"(exec "$0" "$@" > /dev/full)",
                     headlessRun({"--audio-out", "a.wav", "--record-keys", "k.keys", "--stats"}),
                     scratch.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(testing_support::occurrences(
                  run.err,
                  "taedquen: stdout: cannot write the demo's text: No space left on "
                  "device\n"),
              1u)
        << run.err;
    EXPECT_NE(run.err.find("stats: frames "), std::string::npos) << run.err;
    EXPECT_GT(host_tests::wavDataBytes(scratch.path() / "a.wav"), 0);
    EXPECT_TRUE(testing_support::readFile(scratch.path() / "k.keys")
                    .ends_with("f50:end  # ended by --exit-after\n"));
}

TEST(StandardOutput, PastTheFileSizeLimitAnOutputFailsWithItsReason) {
    ScratchFolder scratch;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    std::vector<Case> cases = {
        {{"--audio-out", "big.wav"}, "taedquen: --audio-out: cannot write big.wav: File too large"},
    };
    if (host_tests::findTool("ffmpeg")) {
        cases.push_back({{"--record", "big.mkv"},
                         "taedquen: --record big.mkv: ffmpeg was ended by SIGXFSZ (the file-size "
                         "limit)"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--record-keys", "k.keys"});
        // 64 KiB: the capture passes it in its eighth second, the recording at once.
        const auto run = throughShell(R"(ulimit -f 64; exec "$0" "$@")", headlessRun(args, "f300"),
                                      scratch.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message + "\n"), std::string::npos) << run.err;
        EXPECT_TRUE(testing_support::readFile(scratch.path() / "k.keys")
                        .ends_with("f300:end  # ended by --exit-after\n"));
    }
}

}  // namespace
