/*
 * Checks the model reader by writing small files to a scratch drive, reading them on a test
 * machine and looking at the edge lists, the console text and the exit status. The helpers build
 * the file text, readModel runs the reader and storedEntries collects what it stored. The two edge
 * lists are globals, so readModel first fills both with a marker value, and whatever still holds
 * the marker afterwards was not written. An edge takes two entries in a row, its start and its
 * end, beginning at entry 1.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/asc_reader.h"
#include "model/model_edges.h"
#include "tests/support/test_machine.h"

// For the expectations: found by argument lookup, so they live beside the type.
namespace model {
// Compares exactly, without a tolerance, so expected points must equal the scaled values to the
// last bit.
bool operator==(const ModelPoint& a, const ModelPoint& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
// GoogleTest calls this to show a point in a failure message.
void PrintTo(const ModelPoint& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}
}  // namespace model

namespace {

using model::ModelPoint;
using testing_support::ScratchFolder;
using testing_support::TestMachine;

// Entries the reader must not touch keep this value.
constexpr ModelPoint untouched{7.0, -7.0, 7.5};

// The last line gets its line end too; a case that needs a file without one appends the text
// itself.
std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// The counts in the second line do not steer the reader, which goes by the counts passed to it:
// manyFaces puts up to 161 faces under this same header.
const std::vector<std::string> header = {"Named object: \"t\"", "Tri-mesh, Vertices: 3  Faces: 1",
                                         "Vertex list:"};
// The reader divides these by 5 for the ship list and doubles them for the sp list, so vertex 0
// becomes (2, 0, 0) or (20, 0, 0).
const std::vector<std::string> vertices = {"Vertex 0:  X:10.0 Y:0.0 Z:0.0",
                                           "Vertex 1:  X:0.0 Y:20.0 Z:0.0",
                                           "Vertex 2:  X:0.0 Y:0.0 Z:-5.0"};

// The three vertices above, then the given lines after "Face list:".
std::string withFaces(const std::vector<std::string>& faceLines) {
    std::vector<std::string> lines = header;
    lines.insert(lines.end(), vertices.begin(), vertices.end());
    lines.push_back("Face list:");
    lines.insert(lines.end(), faceLines.begin(), faceLines.end());
    return crlf(lines);
}

// Holds what is needed after the test machine is gone. An empty status means that the reader
// returned; a value is the exit status of a program that ended inside it.
struct Outcome {
    std::optional<int> status;
    std::string console;
    uint8_t videoMode = 0;
    int openFiles = 0;
};

// Reads the bytes as C:\M.ASC on a fresh machine and drive. The edge lists keep their contents
// after the return, until the next call resets them.
Outcome readModel(const std::string& bytes, bool isShip, int16_t faceCount, int16_t vertexCount) {
    TestMachine t;
    ScratchFolder folder;
    folder.write("m.asc", bytes);
    t.machine.files().mapDrive('C', folder.path());
    // Starts in a graphics mode, so that a return to text mode 0x03 on the error path can be seen.
    t.machine.vga().setMode(0x13);
    // Both lists are reset, whichever one is read into, so that a write to the wrong one shows up.
    for (ModelPoint& p : model::shipEdges.entries)
        p = untouched;
    for (ModelPoint& p : model::spEdges.entries)
        p = untouched;
    Outcome outcome;
    // Run through the test machine, which hands back the exit status when the reader ends the
    // program.
    outcome.status =
        t.run([&] { model::readAscModel(isShip, "C:\\M.ASC", faceCount, vertexCount); });
    outcome.console = t.console.output;
    outcome.videoMode = t.machine.vga().mode();
    outcome.openFiles = t.machine.files().openCount();
    return outcome;
}

// Collects entries from 1 up to the first one whose x is still the marker's. Only x is compared,
// so no test may expect a point with x equal to 7.
template <typename List>
std::vector<ModelPoint> storedEntries(const List& list) {
    std::vector<ModelPoint> stored;
    for (int i = 1; i < List::entryCount && list.entries[i].x != untouched.x; ++i) {
        stored.push_back(list.entries[i]);
    }
    return stored;
}

TEST(AscReader, StoresTheVisibleEdgesScaledForEachModel) {
    // The flags show AB and CA and hide BC, which gives the points of vertices 0, 1, 2, 0. The
    // line after the face is left unread, as one face is asked for.
    const std::string file = withFaces({"Face 0:    A:0 B:1 C:2 AB:1 BC:0 CA:1", "Smoothing:  1"});
    for (const bool isShip : {true, false}) {
        const Outcome outcome = readModel(file, isShip, 1, 3);
        EXPECT_EQ(outcome.status, std::nullopt) << outcome.console;
        EXPECT_EQ(outcome.console, "");
        EXPECT_EQ(outcome.openFiles, 0);
        const std::vector<ModelPoint> expected =
            isShip ? std::vector<ModelPoint>{{2, 0, 0}, {0, 4, 0}, {0, 0, -1}, {2, 0, 0}}
                   : std::vector<ModelPoint>{{20, 0, 0}, {0, 40, 0}, {0, 0, -10}, {20, 0, 0}};
        if (isShip) {
            EXPECT_EQ(storedEntries(model::shipEdges), expected);
            // Entry 0 is not used: edge n lies at entries 2n - 1 and 2n.
            EXPECT_EQ(model::shipEdges.entries[0], untouched);
            // The last entry of the ship list, the end of edge 391 (2 x 391 = 782).
            EXPECT_EQ(model::shipEdges.entries[782], untouched);
            EXPECT_EQ(model::spEdges.entries[1], untouched);
        } else {
            EXPECT_EQ(storedEntries(model::spEdges), expected);
            EXPECT_EQ(model::spEdges.entries[0], untouched);
            // The last entry of the sp list, the end of edge 481 (2 x 481 = 962).
            EXPECT_EQ(model::spEdges.entries[962], untouched);
            EXPECT_EQ(model::shipEdges.entries[1], untouched);
        }
    }
}

TEST(AscReader, ReadsWhatTheLayoutAllowsAndSkipsTheRest) {
    // The three vertices as the sp list stores them, doubled; the cases below are read with isShip
    // false.
    const ModelPoint v0{20, 0, 0};
    const ModelPoint v1{0, 40, 0};
    const ModelPoint v2{0, 0, -10};
    struct Case {
        const char* what;
        std::string file;
        int16_t faceCount;
        int16_t vertexCount;
        std::vector<ModelPoint> expected;
    };
    // Expected points come in pairs, one pair per visible edge, in the order AB, BC, CA within a
    // face. Corners wrap to 8 bits: 256 becomes 0, $101 is 257 and becomes 1, and -254 becomes 2.
    // Each token is searched for after the one before it, so in "Z:9 X:10 Y:0 Z:0" the first Z is
    // passed over and z is 0.
    const Case cases[] = {
        {"lines before a face that do not begin with Fa are skipped",
         withFaces({"Smoothing:  1", "Material:\"x\"", "fa 9: A:2 B:1 C:0 AB:1 BC:1 CA:1",
                    "FA 9: A:2 B:1 C:0 AB:1 BC:1 CA:1", "", "Face 0: A:0 B:1 C:2 AB:1 BC:0 CA:0"}),
         1,
         3,
         {v0, v1}},
        // In face 2 the second colon of AB: is the flag colon of BC, so BC's "1" flags CA.
        {"any flag but 1 hides its edge, also one past the line's end",
         withFaces({"Face 0: A:0 B:1 C:2 AB:0 BC:2 CA:a",
                    "Face 1: A:0 B:1 C:2 AB:  BC:x CA:", "Face 2: A:0 B:1 C:2 AB:: BC:1 CA:0"}),
         3,
         3,
         {v2, v0}},
        {"an edge that two faces flag is stored twice",
         withFaces({"Face 0: A:0 B:1 C:2 AB:1 BC:0 CA:0", "Face 1: A:1 B:0 C:2 AB:1 BC:0 CA:0"}),
         2,
         3,
         {v0, v1, v1, v0}},
        {"corners keep their low 8 bits, in hexadecimal too",
         withFaces({"Face 0: A:256 B:$101 C:-254 AB:1 BC:1 CA:0"}),
         1,
         3,
         {v0, v1, v1, v2}},
        {"with faceCount 0 nothing is stored", withFaces({}), 0, 3, {}},
        {"with vertexCount 0 both headers are still required",
         crlf({"Vertex list:", "Face list:"}),
         0,
         0,
         {}},
        {"a header followed by a space is no header; tokens are found in order",
         crlf({"Vertex list: ", "Vertex 0: X:99 Y:99 Z:99",
               "Vertex list:", "Vertex 0: Z:9 X:10 Y:0 Z:0", "V1 X:0 Y:20 Z:0", "V2 X:0 Y:0 Z:-5",
               "Face list:", "Face 0: A:0 B:1 C:2 AB:1 BC:1 CA:1"}),
         1,
         3,
         {v0, v1, v1, v2, v2, v0}},
        {"the last line needs no line end and a number may end the line",
         crlf({"Vertex list:", "X:10 Y:0 Z:0", "X:0 Y:20 Z:0", "X:0 Y:0 Z:-5", "Face list:"}) +
             "Face 0: A:2 B:1 C:0 AB:1 BC:0 CA:0",
         1,
         3,
         {v2, v1}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = readModel(c.file, false, c.faceCount, c.vertexCount);
        EXPECT_EQ(outcome.status, std::nullopt) << c.what << ": " << outcome.console;
        // The sizes are compared too, so an edge too many fails as well as a wrong one.
        EXPECT_EQ(storedEntries(model::spEdges), c.expected) << c.what;
        EXPECT_EQ(model::spEdges.entries[0], untouched) << c.what;
    }
}

// Repeats a face line count times after the three vertices.
std::string manyFaces(int count) {
    // Each face shows three edges, so count faces ask for 3 x count entries in the list: 131 faces
    // make 393 edges, two more than the ship list takes. "Fa" is enough to mark a face line.
    return withFaces(
        std::vector<std::string>(static_cast<std::size_t>(count), "Fa A:0 B:1 C:2 AB:1 BC:1 CA:1"));
}

// The end of every message about a file's contents: what the file must hold.
std::string must(int vertexLines, int faceLines) {
    // The numbers are the counts the caller asked for, not what the file turned out to hold.
    return "; it must hold " + std::to_string(vertexLines) + " vertex lines and " +
           std::to_string(faceLines) + " face lines.\n";
}

TEST(AscReader, EndsTheProgramWithAMessageOnAFileItCannotUse) {
    const std::string error = "Error in model file C:\\M.ASC: ";
    struct Case {
        std::string file;
        bool isShip;
        int16_t faceCount;
        int16_t vertexCount;
        std::string console;
    };
    // The number in "converted string" is the position of the first bad character, counted from 1:
    // in "1.5abc" it is 4, and a lone "-" gives 2, just past its end. A tab does not end a number
    // as a space does. Corners must be whole numbers, so "1.0" fails at 2. A corner is checked
    // even when its face shows no edge, and asking for 115 vertices fails on the count, before the
    // file's 3 vertex lines can run out.
    const Case cases[] = {
        {withFaces({}) + "", true, 0, 3, ""},  // the good case, as a baseline
        {crlf({"Vertex list:", "X: 5.0 Y:0 Z:0"}), true, 0, 1, "Error in converted string :1\n"},
        {crlf({"Vertex list:", "X:1.5abc Y:0 Z:0"}), true, 0, 1, "Error in converted string :4\n"},
        {crlf({"Vertex list:", "X:1.0\tY:0 Z:0"}), true, 0, 1, "Error in converted string :4\n"},
        {withFaces({"Face 0: A:- B:1 C:2 AB:1 BC:1 CA:1"}), true, 1, 3,
         "Error in converted string :2\n"},
        {withFaces({"Face 0: A:0 B:1.0 C:2 AB:1 BC:1 CA:1"}), true, 1, 3,
         "Error in converted string :2\n"},
        {crlf({"Vertex list: ", "Face list:"}), true, 0, 0,
         error + "no line \"Vertex list:\" found" + must(0, 0)},
        {crlf({"Vertex list:", "face list:"}), true, 0, 0,
         error + "no line \"Face list:\" found" + must(0, 0)},
        {crlf({"Vertex list:", "X:1 Y:2 Z:3"}), true, 0, 2,
         error + "the file ends after 1 of the 2 vertex lines" + must(2, 0)},
        {withFaces({"Face 0: A:0 B:1 C:2 AB:1 BC:1 CA:1", "Smoothing:  1"}), true, 2, 3,
         error + "the file ends after 1 of the 2 face lines" + must(3, 2)},
        {crlf({"Vertex list:", "Vertex 0: X:1 Z:3 Y:2"}), true, 0, 1,
         error + "no \"Z:\" in the line of vertex 0" + must(1, 0)},
        {crlf({"Vertex list:", "X:1 Y:2 Z" + std::string(250, ' ') + ":3"}), true, 0, 1,
         error + "no \"Z:\" in the line of vertex 0" + must(1, 0)},
        {withFaces({"Face 0: A:0 B:1"}), true, 1, 3, error + "no \"C:\" in face 0" + must(3, 1)},
        {withFaces({"Face 0: A:0 B:1 C:2 AB:1 BC:1"}), true, 1, 3,
         error + "no colon for the flag of edge CA in face 0" + must(3, 1)},
        {withFaces({"Face 0: A:0 B:1 C:2"}), true, 1, 3,
         error + "no colon for the flag of edge AB in face 0" + must(3, 1)},
        {withFaces({"Fa A:0 B:1 C:0 AB:0 BC:0 CA:0", "Fa A:0 B:1 C:3 AB:0 BC:0 CA:0"}), true, 2, 3,
         error + "corner C of face 1 is vertex 3, beyond the 3 vertices read" + must(3, 2)},
        {crlf({"Vertex list:", "Face list:", "Fa A:0 B:0 C:0 AB:1 BC:1 CA:1"}), true, 1, 0,
         error + "corner A of face 0 is vertex 0, beyond the 0 vertices read" + must(0, 1)},
        {withFaces({}), true, 0, 115,
         error + "115 vertices asked for; the reader holds 114" + must(115, 0)},
        {manyFaces(131), true, 131, 3,
         error + "face 130 has more visible edges than the 391 the list holds" + must(3, 131)},
        {manyFaces(161), false, 161, 3,
         error + "face 160 has more visible edges than the 481 the list holds" + must(3, 161)},
        {"Vertex list:\nX:1 Y:2 Z:3\nFace list:\n", true, 0, 1,
         error + "no line \"Vertex list:\" found" + must(1, 0)},
    };
    for (const Case& c : cases) {
        const Outcome outcome = readModel(c.file, c.isShip, c.faceCount, c.vertexCount);
        // The whole console text is compared, so a second message would fail too. The start of the
        // file names the case, as some files run to thousands of characters.
        EXPECT_EQ(outcome.console, c.console) << c.file.substr(0, 60);
        if (c.console.empty()) {
            EXPECT_EQ(outcome.status, std::nullopt);
        } else {
            // The exit status is 0 on these errors as well, so it tells an ended program from a
            // returned one, but not success from failure.
            EXPECT_EQ(outcome.status, 0) << c.console;
            EXPECT_EQ(outcome.videoMode, 0x03) << c.console;
        }
    }
}

TEST(AscReader, FillsAListUpToItsLastEntryAndNoFurther) {
    for (const bool isShip : {true, false}) {
        // Both capacities are one more than a multiple of 3: 391 is 3 x 130 + 1 and 481 is 3 x 160
        // + 1. One face more than capacity / 3 therefore places its A-B edge in the last slot, and
        // its B-C edge ends the program.
        const int capacity = isShip ? 391 : 481;
        const Outcome outcome = readModel(manyFaces(capacity / 3 + 1), isShip,
                                          static_cast<int16_t>(capacity / 3 + 1), 3);
        EXPECT_EQ(outcome.status, 0);
        // The last edge that fits is A-B of the last face, stored as read (the end comes
        // before the scaling).
        const ModelPoint* last = isShip ? &model::shipEdges.entries[2 * capacity - 1]
                                        : &model::spEdges.entries[2 * capacity - 1];
        // Raw file coordinates: scaled for the ship they would be 2 and 4, for the other list 20
        // and 40.
        EXPECT_EQ(last[0], (ModelPoint{10, 0, 0}));
        EXPECT_EQ(last[1], (ModelPoint{0, 20, 0}));
    }
}

TEST(AscReader, AMissingFileEndsTheProgramThroughTheFatalExit) {
    TestMachine t;
    ScratchFolder folder;
    // The drive exists but its folder is empty, so it is the file that is missing.
    t.machine.files().mapDrive('C', folder.path());
    const auto status =
        t.run([] { model::readAscModel(true, "C:\\TaEdQuen\\ship.asc", 204, 104); });
    EXPECT_EQ(status, 0);
    // This path has its own wording, with a line break in front and without the "Error in model
    // file" opening that faulty contents get.
    EXPECT_EQ(t.console.output, "\nCRITCAL ERROR. File C:\\TaEdQuen\\ship.asc not found.\n");
}

}  // namespace
