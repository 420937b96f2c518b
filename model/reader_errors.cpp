/*
 * Ends the program on a model file that cannot be used. Both error routines set text mode before
 * writing, so exitProgram finds a text screen and leaves the message standing.
 */
#include "model/reader_errors.h"

#include "driver/program_exit.h"
#include "driver/video_modes.h"

namespace model {

void conversionError(uint16_t errorPosition) {
    driver::setTextMode();
    platform::consoleWriteLine(platform::ShortString("Error in converted string :") +
                               decimalText(errorPosition));
    driver::exitProgram();
}

void malformedModel(const platform::ShortString& path, std::string_view fault) {
    driver::setTextMode();
    // Written in parts: a path of 255 characters leaves no room in one text value.
    platform::consoleWrite("Error in model file ");
    platform::consoleWrite(path);
    platform::consoleWrite(": ");
    platform::consoleWrite(fault);
    platform::consoleWriteLine(".");
    driver::exitProgram();
}

platform::ShortString decimalText(int32_t value) {
    char digits[12] = {};
    int count = 0;
    // Widened before negating, because -2147483648 has no positive counterpart in 32 bits.
    int64_t rest = value < 0 ? -int64_t{value} : int64_t{value};
    // Digits come out lowest first, 204 as 4, 0, 2, and the loop below appends them backwards;
    // running once before the test makes 0 give "0".
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    platform::ShortString text = value < 0 ? "-" : "";
    while (count > 0) {
        text.append(std::string_view(&digits[--count], 1));
    }
    return text;
}

}  // namespace model
