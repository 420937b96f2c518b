// Feeds arbitrary bytes to the saved moment's reader (--resume FILE). A refusal with its line
// is a normal outcome; a crash, a sanitizer report, a hang, or a moment that does not read
// back as itself once written is a finding.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/moment_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > host::maxMomentFileBytes) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const host::MomentParse parsed = host::parseMoment(text);
    if (!parsed.error.empty()) {
        return 0;
    }
    const std::string written = host::momentText(parsed.moment);
    const host::MomentParse again = host::parseMoment(written);
    if (!again.error.empty() || host::momentText(again.moment) != written) {
        std::abort();
    }
    return 0;
}
