/*
 * Turns a result code into a readable message through one switch over the gr constants. It reads
 * and changes no library state, so it can be called before InitGraph and does not reset the code
 * that GraphResult hands out. The messages about a missing or invalid file carry the file's name,
 * taken from the header's constants, so a renamed file needs no change here.
 */
#include <string>

#include "platform/graph/graph.h"

namespace graph {

platform::ShortString GraphErrorMsg(int16_t errorCode) {
    const std::string driver(driverFileName);
    const std::string font(triplexFontFileName);
    switch (errorCode) {
        case grOk:
            return "No error";
        case grNoInitGraph:
            return "Graphics not started: InitGraph has not run";
        case grNotDetected:
            return "Graphics hardware not found";
        case grFileNotFound:
            return platform::ShortString("Graphics driver file not found (") + driver + ")";
        case grInvalidDriver:
            return platform::ShortString("Not a valid graphics driver file (") + driver + ")";
        case grNoLoadMem:
            return "Not enough memory to load the graphics driver";
        case grNoScanMem:
            return "Out of memory in scan fill";
        case grNoFloodMem:
            return "Out of memory in flood fill";
        case grFontNotFound:
            return platform::ShortString("Font file not found (") + font + ")";
        case grNoFontMem:
            return "Not enough memory to load the font";
        case grInvalidMode:
            return "Graphics mode not available with this driver";
        case grError:
            return "Graphics error";
        case grIOerror:
            return "Graphics input/output error";
        case grInvalidFont:
            return platform::ShortString("Not a valid font file (") + font + ")";
        case grInvalidFontNum:
            return "No such font number";
        default:
            // A code outside the list still gives a text, with its number: 5 ends in "number 5".
            return platform::ShortString("Graphics error number ") + std::to_string(errorCode);
    }
}

}  // namespace graph
