// What the page's start overlay is told before the start: the verdict on each file a visitor
// places (in DOS paths, never the page's own folders), and the options its address sets.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/page/page_files.h"
#include "app/page/page_flights.h"
#include "app/page/page_music.h"
#include "app/page/page_query.h"
#include "app/page/user_files.h"
#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using app::UserFileKind;

// Binary mode keeps each CR LF pair as it is on disk, which the line-end case below depends on. A
// file that cannot be opened gives an empty string, not an error.
std::string bundled(const fs::path& file) {
    std::ifstream in(testing_support::bundledData() / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A view, not a copy: the text must outlive the span. In Page::place the string parameter lives
// until the call is over.
std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Every line gets its own newline, so a verdict with no lines joins to "" and a one-line verdict
// is expected with "\n" at its end.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The page's drives: a copy of the bundled ones, with the visitor's files placed on them.
struct Page {
    // Must stay declared before files: members are built in this order, and the initializer of
    // files asks scratch for its path.
    testing_support::ScratchFolder scratch;
    app::PageFiles files;
    // PageFiles gets the two drive paths first; the copy in the body then fills c and d, before a
    // test places or judges anything.
    Page() : files({{'C', scratch.path() / "c"}, {'D', scratch.path() / "d"}}) {
        fs::copy(testing_support::bundledData(), scratch.path(), fs::copy_options::recursive);
    }
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this function:
    // the calling test goes on, already marked as failed.
    void place(UserFileKind kind, const std::string& bytes) {
        std::string whyNot;
        ASSERT_TRUE(files.place(kind, bytesOf(bytes), whyNot)) << whyNot;
    }
};

std::string setupWithMusic(const std::string& musicPath) {
    std::string setup = bundled("c/SetupC.ini");
    const std::size_t at = setup.find("C:\\TaEdQuen\\blood.wav");
    return setup.replace(at, std::string("C:\\TaEdQuen\\blood.wav").size(), musicPath);
}

// Each block builds its own Page, so files placed or removed in one case cannot change the verdict
// of the next.
TEST(PageFiles, AVerdictInDosPathsRefusesWhatEndsTheDemoAndWarnsOfWhatASetupFileNames) {
    {
        SCOPED_TRACE("the bundled files: nothing to say");
        Page page;
        page.place(UserFileKind::setup, bundled("c/SetupC.ini"));
        const auto verdict = page.files.verdict(UserFileKind::setup);
        EXPECT_FALSE(verdict.refused);
        EXPECT_EQ(joined(verdict.lines), "");
    }
    {
        SCOPED_TRACE("a setup file naming music that is not there: taken, and warned of");
        Page page;
        page.place(UserFileKind::setup, setupWithMusic("C:\\TaEdQuen\\none.wav"));
        // A broken globe placed too answers for its own trouble, not the setup file.
        page.place(UserFileKind::spModel, bundled("c/TaEdQuen/sp.asc").substr(0, 2000));
        const auto setup = page.files.verdict(UserFileKind::setup);
        EXPECT_FALSE(setup.refused);
        // The whole text is compared, not searched: a line about the broken globe in the setup
        // file's verdict would fail here.
        EXPECT_EQ(joined(setup.lines),
                  "the music C:\\TaEdQuen\\none.wav is missing: the demo will ask \"Continue y/n "
                  "?\"\n");
        const auto globe = page.files.verdict(UserFileKind::spModel);
        EXPECT_TRUE(globe.refused);
        EXPECT_EQ(globe.lines.front(),
                  "C:\\TaEdQuen\\sp.asc will end the demo after its title sequence");
    }
    {
        SCOPED_TRACE("a setup file with LF line ends: refused, with the reader's note");
        Page page;
        std::string setup = bundled("c/SetupC.ini");
        // Takes out every CR, so the placed file has no CR LF left and differs from the bundled
        // one in nothing else.
        std::erase(setup, '\r');
        page.place(UserFileKind::setup, setup);
        const auto verdict = page.files.verdict(UserFileKind::setup);
        EXPECT_TRUE(verdict.refused);
        const std::string said = joined(verdict.lines);
        // rfind with position 0 can match only at the start, so this asks that the text begins
        // with the refusal; the note and its cause may follow in further lines.
        EXPECT_EQ(said.rfind("C:\\SetupC.ini will end the demo at its start\n", 0), 0u) << said;
        EXPECT_NE(said.find("the demo says: "), std::string::npos) << said;
        EXPECT_NE(said.find("lines that end in LF alone"), std::string::npos) << said;
    }
    {
        SCOPED_TRACE("no host folder in any line");
        Page page;
        // Removes the driver from the scratch copy alone; the bundled data stays whole for other
        // tests.
        fs::remove(page.scratch.path() / "d" / "bp" / "bgi" / "EGAVGA.GDV");
        page.place(UserFileKind::setup, setupWithMusic("C:\\none.wav"));
        const std::string said = joined(page.files.verdict(UserFileKind::setup).lines);
        EXPECT_NE(said.find("the graphics driver d:\\bp\\bgi\\EGAVGA.GDV is missing: "),
                  std::string::npos)
            << said;
        // The two searches for absent text would also pass on an empty verdict; the driver line
        // found above shows that there is text to search.
        EXPECT_EQ(said.find(page.scratch.path().string()), std::string::npos) << said;
        EXPECT_EQ(said.find("drive "), std::string::npos) << said;
    }
}

TEST(UserFiles, TheDemosNamesAndSoundFilesAreKnownAndOtherNamesAsked) {
    using app::UserFileKind;
    const std::vector<std::pair<std::string, UserFileKind>> cases = {
        {"SetupC.ini", UserFileKind::setup},   {"SETUPC.INI", UserFileKind::setup},
        {"ship.asc", UserFileKind::shipModel}, {"SP.ASC", UserFileKind::spModel},
        {"blood.wav", UserFileKind::music},    {"My Song.WAV", UserFileKind::music},
        {"tune.ogg", UserFileKind::music},     {"a.flac", UserFileKind::music},
        {"b.mp3", UserFileKind::music},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(app::userFileKindOf(name), kind) << name;
        // The kind's name must lead back to the same kind, so the two functions have to change
        // together.
        EXPECT_EQ(app::userFileKindNamed(app::userFileKindName(kind)), kind);
    }
    // Near misses: an ending with no name before it, a model under another name, a known name with
    // more after it. Sound files go by their ending, the setup file and the models by their whole
    // name, in upper or lower case.
    for (const char* name : {"", "readme.txt", "plane.asc", "ship (1).asc", ".wav",
                             "SetupC.ini.bak", "EGAVGA.GDV", "flight.keys"}) {
        EXPECT_FALSE(app::userFileKindOf(name)) << name;
    }
    EXPECT_FALSE(app::userFileKindNamed("globe"));
    EXPECT_TRUE(app::isFlightFile("My Flight.KEYS"));
    EXPECT_FALSE(app::isFlightFile("keys"));
}

TEST(PageQuery, TheOptionsInForceInWordsAndNothingForThePagesDefaults) {
    struct Case {
        const char* query;
        const char* flight;
        std::vector<std::string> said;
    };
    // The second row spells out speed and sound card and still expects no line: values equal to
    // the defaults are not worth telling. In the last row the end entry is told as the pause, not
    // counted as a key, so two entries give "1 key".
    const std::vector<Case> cases = {
        {"", "", {}},
        {"?speed=70&sound-card=220,7,1", "", {}},
        {"?speed=140", "", {"Speed: 140 fps"}},
        {"?speed=max&sound-card=none",
         "",
         {"Speed: max speed", "No sound card: the demo runs without its music"}},
        {"?sound-card=240,5,3", "", {"Sound card at 240h, IRQ 5, DMA 3"}},
        {"?keys=t1000:Space,t1000:Space&exit-after=f2100",
         "",
         {"Keys from the address: 2 keys replayed", "The demo ends at frame 2100"}},
        {"?keys=f3:Up,f90:end",
         "flights/loop.keys",
         {"The flight flights/loop.keys: 1 key replayed, the machine paused on its last picture"}},
    };
    for (const Case& c : cases) {
        const app::ParseResult parsed = app::parsePageQuery(c.query);
        // Stops at a query that does not parse, since the options of a failed parse would say
        // nothing about the wording tested next.
        ASSERT_EQ(parsed.error, "") << c.query;
        EXPECT_EQ(app::pageQueryInForce(parsed.options, c.flight), c.said) << c.query;
    }
}

// One PageFlights object goes through the whole test, so the order of steps matters: what was
// fetched and picked earlier is still held in the later checks.
TEST(PageFlights, TheAddressesFlightsInTheirPlacesAsFetchedThenThePickedOne) {
    app::PageFlights flights;
    std::string whyNot;
    // Only values starting with @ are names to fetch. They come back in the address's order,
    // without the @ and with %20 decoded to a space; the speed option between them is passed over.
    EXPECT_EQ(flights.named("?keys=@a.keys&speed=140&keys=@b%20c.keys", whyNot),
              (std::vector<std::string>{"a.keys", "b c.keys"}));
    EXPECT_EQ(whyNot, "");
    flights.fetched("a.keys", "t1000:Space,t2000:Space");
    // b c.keys never came: left out, and the run goes on with the rest.
    const app::ParseResult run = flights.runOptions("?keys=@a.keys&speed=140&keys=@b%20c.keys");
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.options.keys.size(), 2U);
    EXPECT_EQ(run.options.framesPerSecond, 140);
    // The address names "b c.keys" first, but its keys never arrived, so the first flight that did
    // is the one in force. Keys written out in the address have no name to give.
    EXPECT_EQ(flights.nameInForce("?keys=@b%20c.keys&keys=@a.keys"), "a.keys");
    EXPECT_EQ(flights.nameInForce("?keys=t1:Space"), "");

    // A picked flight counts its entries and is replayed after the address's; a refused one
    // leaves none picked.
    EXPECT_EQ(flights.pick("f3:Up,f90:end", whyNot), 2U);
    const app::ParseResult picked = flights.runOptions("?keys=@a.keys");
    ASSERT_EQ(picked.error, "");
    // Two entries from a.keys and two from the picked flight. The end mark on the last one shows
    // that the picked entries come after the address's.
    ASSERT_EQ(picked.options.keys.size(), 4U);
    EXPECT_TRUE(picked.options.keys.back().end);
    EXPECT_FALSE(flights.pick("t1000:NoSuchKey", whyNot));
    EXPECT_NE(whyNot, "");
    // With an empty address, keys could come only from a picked flight; none here means the failed
    // pick also dropped the earlier good one.
    EXPECT_EQ(flights.runOptions("").options.keys.size(), 0U);

    // What the launcher refuses in the address is refused with its reason.
    EXPECT_TRUE(flights.named("?keys=%zz", whyNot).empty());
    EXPECT_NE(whyNot, "");
    EXPECT_NE(flights.runOptions("?keys=%zz").error, "");
    EXPECT_NE(flights.runOptions("?no-such-option=1").error, "");
}

// A WAV file: format 1 (PCM) or 3 (float), its samples as bytes.
std::vector<uint8_t> wavFile(uint16_t format, uint16_t channels, uint32_t rateHz, uint16_t bits,
                             const std::vector<uint8_t>& data) {
    // The 44 header bytes start as zero, and bytes 28 to 33, the byte rate and block size, stay
    // zero in the files made here.
    std::vector<uint8_t> out(44 + data.size());
    // Writes the lowest byte first, as WAV files need: 8000 is 0x1F40 and goes out as 40 1F.
    const auto put = [&out](std::size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    std::memcpy(out.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
    put(4, static_cast<uint32_t>(36 + data.size()), 4);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    // The format chunk's length. Its 16 bytes start at 20, which puts the data chunk at 36 and the
    // samples at 44.
    put(16, 16, 4);
    put(20, format, 2);
    put(22, channels, 2);
    put(24, rateHz, 4);
    put(34, bits, 2);
    std::memcpy(out.data() + 36, "data", 4);
    put(40, static_cast<uint32_t>(data.size()), 4);
    for (std::size_t i = 0; i < data.size(); ++i) {
        out[44 + i] = data[i];
    }
    return out;
}

// Low byte first: 16384 becomes 00 40 and -16384 becomes 00 C0.
std::vector<uint8_t> int16Samples(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (const int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(s));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return out;
}

TEST(PageMusic, AsTheDemoPlaysItAtTheSetupFilesRateFromWhereItStartsReading) {
    constexpr uint32_t rate = 8000;
    // Three bytes past the 44-byte header, so converted samples come after three filler bytes.
    constexpr uint32_t offset = 47;
    // Already the demo's: left as it is.
    const auto asItIs = wavFile(1, 1, rate, 8, {1, 2, 3});
    const app::DemoMusic kept = app::demoMusic("a.wav", asItIs, std::nullopt, "", rate, offset);
    EXPECT_EQ(kept.bytes, asItIs);
    EXPECT_EQ(kept.note, "8-bit mono at 8000 Hz, as the demo plays it: used as it is");
    // Already 8-bit mono, so the rate alone decides here.
    EXPECT_FALSE(app::playsAsItIs(wavFile(1, 1, 11025, 8, {1}), rate));

    // 16-bit stereo at twice the rate, as read here: mixed, halved, 8-bit unsigned from byte 47.
    const auto stereo = wavFile(1, 2, 2 * rate, 16,
                                int16Samples({16384, 16384, 16384, 16384, 16384, 16384, -16384,
                                              -16384, -16384, -16384, -16384, -16384}));
    const app::DemoMusic made = app::demoMusic("s.wav", stereo, std::nullopt, "", rate, offset);
    ASSERT_EQ(made.error, "");
    EXPECT_EQ(app::wavFormatOf(made.bytes)->rateHz, rate);
    // Six stereo frames become three samples. 16384 is half of full scale: 128 + 64 = 192, and
    // -16384 gives 64. The first three 128s are silence filling bytes 44 to 46. The middle 192 is
    // the third frame's own value; averaging it with the fourth would give 128.
    EXPECT_EQ(std::vector<uint8_t>(made.bytes.begin() + 44, made.bytes.end()),
              (std::vector<uint8_t>{128, 128, 128, 192, 192, 64}));
    EXPECT_EQ(made.note,
              "16-bit stereo at 16000 Hz, 0.0 s, converted to 8-bit unsigned mono at "
              "8000 Hz");

    // The browser's decoding of a file the module cannot read, named by its ending; too loud.
    const app::Sound loud{{{2.0F, -2.0F, 0.0F, 0.0F}}, rate};
    // No file bytes are given, so the sound comes from the decoded samples and "OGG" from the
    // name. Two of the four samples lie outside -1 to 1, hence 50.0%.
    const app::DemoMusic clipped = app::demoMusic("tune.ogg", {}, loud, "", rate, offset);
    EXPECT_EQ(clipped.note,
              "OGG mono, 0.0 s, converted to 8-bit unsigned mono at 8000 Hz; louder "
              "than 8 bits hold: 50.0% of its samples clipped");
    // 0.001 of full scale is about 0.13 of an 8-bit step, too little to move a sample off the
    // middle value 128.
    const app::Sound quiet{{{0.001F, -0.001F}}, rate};
    EXPECT_NE(app::demoMusic("q.flac", {}, quiet, "", rate, offset).note.find("plays as silence"),
              std::string::npos);

    // Nothing to read: refused with the browser's reason.
    const std::vector<uint8_t> noise = {1, 2, 3};
    const app::DemoMusic none =
        app::demoMusic("noise.ogg", noise, std::nullopt, "EncodingError", rate, offset);
    EXPECT_EQ(none.error, "the browser cannot read it as sound (EncodingError)");
    EXPECT_TRUE(none.bytes.empty());
    // A readable header with no samples behind it is refused too, even when the browser gave no
    // reason.
    EXPECT_NE(
        app::demoMusic("e.wav", wavFile(1, 1, rate, 16, {}), std::nullopt, "", rate, offset).error,
        "");
    // A chunk whose size runs past the end (and would wrap a 32-bit sum) ends the file.
    auto wrapping = wavFile(1, 1, rate, 16, {});
    // Makes the format chunk's size 0xFFFFFFF8. Added to 20 in 32 bits it would wrap to 12, the
    // start of this same chunk, and a reader walking the chunks would come back to it again and
    // again.
    wrapping[16] = 0xF8;
    wrapping[17] = wrapping[18] = wrapping[19] = 0xFF;
    const auto wrapped = app::wavFormatOf(wrapping);
    ASSERT_TRUE(wrapped);
    // The format is still returned, but the walk ended before the data chunk, and a position of 0
    // says that none was found.
    EXPECT_EQ(wrapped->dataAt, 0U);
}

}  // namespace
