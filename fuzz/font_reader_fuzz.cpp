// Feeds arbitrary bytes to the reader of the text screen's PSF1 font. Refusing them is a
// normal outcome; a crash, a sanitizer report or a hang is a finding.
#include "platform/host/console_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string whyNot;
    const auto font = host::parsePsf1({data, size}, whyNot);
    return font || !whyNot.empty() ? 0 : 1;
}
