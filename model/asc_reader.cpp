/*
 * Turns the text of a scene file into a flat list of edge end points. readAscModel opens the file,
 * passes the vertex header, keeps all vertices in a Reading, then passes the face header and lets
 * each face copy its visible edges into the list. The helpers share that Reading: its current
 * line, the cursor in it and the next free entry. The file is read forwards only, so the order of
 * the steps is the order of the file. Faults end the program, so no caller has to handle a
 * half-read model.
 */
#include "model/asc_reader.h"

#include "driver/program_exit.h"
#include "model/edge_index.h"
#include "model/model_edges.h"
#include "model/reader_errors.h"

namespace model {

namespace {

// Edge j of a face runs from corner table[j] to corner table[j + 1] (1 = A, 2 = B, 3 = C).
constexpr int cornerTable[4] = {1, 2, 3, 1};
constexpr std::string_view edgeNames[3] = {"AB", "BC", "CA"};
constexpr std::string_view cornerTokens[3] = {"A:", "B:", "C:"};
constexpr std::string_view axisTokens[3] = {"X:", "Y:", "Z:"};

constexpr double shipDivisor = 5.0;
constexpr double spFactor = 2.0;

// One call's working data.
struct Reading {
    platform::ShortString path;
    platform::TextFile file;
    platform::ShortString line;
    // Set back to 1 with each new line; within a line it only moves forward, so the fields must
    // come in the order they are asked for.
    int16_t cursor = 1;  // 1-based
    // Kept until the faces are read, because faces name their corners by vertex number.
    ModelPoint vertices[maxVertexCount] = {};
    uint8_t corners[3] = {};
    ModelPoint* entries = nullptr;
    int16_t entryCount = 0;
    int16_t edgeCapacity = 0;
    // Starts at 1, since entry 0 is the reference point, and stays odd, as each edge takes two
    // entries.
    int16_t nextEntry = 1;
    // What the file must hold, named in every message about its contents.
    int16_t vertexLines = 0;
    int16_t faceLines = 0;
};

[[noreturn]] void fail(const Reading& r, platform::ShortString fault) {
    fault += platform::ShortString("; it must hold ") + decimalText(r.vertexLines) +
             " vertex lines and " + decimalText(r.faceLines) + " face lines";
    malformedModel(r.path, fault);
}

// False at the end of the file: past it there are only empty lines, never the one sought.
bool readNextLine(Reading& r) {
    if (platform::textAtEnd(r.file)) {
        return false;
    }
    r.line = platform::readLine(r.file);
    r.cursor = 1;
    return true;
}

// The whole line must equal the header; a trailing space is enough to miss it.
void skipPastHeader(Reading& r, std::string_view header) {
    do {
        if (!readNextLine(r)) {
            fail(r, platform::ShortString("no line \"") + header + "\" found");
        }
    } while (r.line != header);
}

// The token step: finds token from the cursor on and gives the text up to the next space
// or the end of the line; the cursor ends on that space or just past the line.
platform::ShortString numberAfter(Reading& r, std::string_view token,
                                  const platform::ShortString& where) {
    // In "X:1.5 Y:2" the token X: gives "1.5" and leaves the cursor on the space at 6, from where
    // Y: is found at 7. A space straight after the token gives an empty text.
    const auto length = static_cast<int16_t>(r.line.size());
    while (r.cursor + 1 <= length &&
           !(r.line.at1(r.cursor) == token[0] && r.line.at1(r.cursor + 1) == token[1])) {
        ++r.cursor;
    }
    if (r.cursor + 1 > length) {
        fail(r, platform::ShortString("no \"") + token + "\" in " + where);
    }
    r.cursor = static_cast<int16_t>(r.cursor + 2);
    platform::ShortString text;
    while (r.cursor <= length && r.line.at1(r.cursor) != ' ') {
        const char c = r.line.at1(r.cursor);
        text.append(std::string_view(&c, 1));
        ++r.cursor;
    }
    return text;
}

// Vertices are numbered by their order in the file; a number printed in the line is not looked at.
// No line is skipped, so the vertex lines must follow each other directly.
void readVertices(Reading& r, int16_t vertexCount) {
    for (int16_t i = 0; i < vertexCount; ++i) {
        if (!readNextLine(r)) {
            fail(r, platform::ShortString("the file ends after ") + decimalText(i) + " of the " +
                        decimalText(vertexCount) + " vertex lines");
        }
        const platform::ShortString where =
            platform::ShortString("the line of vertex ") + decimalText(i);
        double* const axes[3] = {&r.vertices[i].x, &r.vertices[i].y, &r.vertices[i].z};
        for (int a = 0; a < 3; ++a) {
            const platform::RealConversion number =
                platform::convertReal(numberAfter(r, axisTokens[a], where));
            if (number.errorPosition != 0) {
                conversionError(number.errorPosition);
            }
            *axes[a] = number.value;
        }
    }
}

void storeEdge(Reading& r, int face, int edge) {
    // The ship has 783 entries: edge 391 goes into 781 and 782, then nextEntry is 783 and a
    // further edge is refused.
    if (r.nextEntry + 1 >= r.entryCount) {
        fail(r, platform::ShortString("face ") + decimalText(face) +
                    " has more visible edges than the " + decimalText(r.edgeCapacity) +
                    " the list holds");
    }
    // The table counts corners from 1, the array from 0. Edge 2 uses table values 3 and 1, so it
    // runs from C back to A.
    r.entries[r.nextEntry] = r.vertices[r.corners[cornerTable[edge] - 1]];
    r.entries[r.nextEntry + 1] = r.vertices[r.corners[cornerTable[edge + 1] - 1]];
    r.nextEntry = static_cast<int16_t>(r.nextEntry + 2);
}

void readFace(Reading& r, int16_t face, int16_t faceCount, int16_t vertexCount) {
    // Passes over lines between the faces. The header "Face list:" also begins with "Fa", so it
    // must have been read before the first call.
    do {
        if (!readNextLine(r)) {
            fail(r, platform::ShortString("the file ends after ") + decimalText(face) + " of the " +
                        decimalText(faceCount) + " face lines");
        }
    } while (!(r.line.at1(1) == 'F' && r.line.at1(2) == 'a'));

    const platform::ShortString where = platform::ShortString("face ") + decimalText(face);
    for (int c = 0; c < 3; ++c) {
        const platform::IntegerConversion number =
            platform::convertInteger(numberAfter(r, cornerTokens[c], where));
        if (number.errorPosition != 0) {
            conversionError(number.errorPosition);
        }
        // Keeps the low eight bits: -1 becomes 255, which the check below refuses.
        r.corners[c] = static_cast<uint8_t>(static_cast<uint32_t>(number.value));
    }
    // Must come before storeEdge, which uses the corners as indexes into the vertices.
    for (int c = 0; c < 3; ++c) {
        if (r.corners[c] >= vertexCount) {
            fail(r, platform::ShortString("corner ") + cornerTokens[c].substr(0, 1) + " of " +
                        where + " is vertex " + decimalText(r.corners[c]) + ", beyond the " +
                        decimalText(vertexCount) + " vertices read");
        }
    }
    const auto length = static_cast<int16_t>(r.line.size());
    // The cursor stands just after the number of C. Flags are found by their colons alone, in the
    // order AB, BC, CA: "AB:1 BC:0 CA:1" stores the first and third edges.
    for (int edge = 0; edge < 3; ++edge) {
        ++r.cursor;
        while (r.cursor <= length && r.line.at1(r.cursor) != ':') {
            ++r.cursor;
        }
        if (r.cursor > length) {
            fail(r, platform::ShortString("no colon for the flag of edge ") + edgeNames[edge] +
                        " in " + where);
        }
        // Past the end of the line there is no "1": the edge is hidden.
        if (r.line.at1(r.cursor + 1) == '1') {
            storeEdge(r, face, edge);
        }
    }
}

}  // namespace

void readAscModel(bool isShip, const platform::ShortString& path, int16_t faceCount,
                  int16_t vertexCount) {
    Reading r;
    r.path = path;
    r.vertexLines = vertexCount;
    r.faceLines = faceCount;
    if (platform::openTextForReading(r.file, path) != 0) {
        driver::fatalExit(platform::ShortString("CRITCAL ERROR. File ") + path + " not found.");
    }
    // Checked before reading, since readVertices writes vertexCount elements into the fixed table.
    if (vertexCount > maxVertexCount) {
        fail(r, decimalText(vertexCount) + " vertices asked for; the reader holds " +
                    decimalText(maxVertexCount));
    }
    if (isShip) {
        r.entries = shipEdges.entries;
        r.entryCount = ShipEdgeList::entryCount;
        r.edgeCapacity = ShipEdgeList::edgeCapacity;
    } else {
        r.entries = spEdges.entries;
        r.entryCount = SpEdgeList::entryCount;
        r.edgeCapacity = SpEdgeList::edgeCapacity;
    }

    skipPastHeader(r, "Vertex list:");
    readVertices(r, vertexCount);
    skipPastHeader(r, "Face list:");
    for (int16_t face = 0; face < faceCount; ++face) {
        readFace(r, face, faceCount, vertexCount);
    }
    // Each entry is its own copy of a vertex, so a corner shared by several edges is still scaled
    // once per entry. Only entries filled by this call are touched; scaling older ones would
    // change them again on each reading.
    for (int16_t entry = 1; entry < r.nextEntry; ++entry) {
        ModelPoint& p = r.entries[entry];
        if (isShip) {
            p = {p.x / shipDivisor, p.y / shipDivisor, p.z / shipDivisor};
        } else {
            p = {p.x * spFactor, p.y * spFactor, p.z * spFactor};
        }
    }
    // Comes after the scaling, because the index compares the stored coordinates bit by bit,
    // including those of unused entries.
    if (isShip) {
        indexEdgeList(shipEdges, shipEdgeIndex);
    } else {
        indexEdgeList(spEdges, spEdgeIndex);
    }
    platform::closeText(r.file);
}

}  // namespace model
