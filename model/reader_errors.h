// How the model reader stops on a file it cannot use: the message, then the program's end.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/services.h"

namespace model {

// A number text that does not convert: "Error in converted string :" and the position.
[[noreturn]] void conversionError(uint16_t errorPosition);
// A file that does not hold what the reader needs: one line naming the file and the fault.
[[noreturn]] void malformedModel(const platform::ShortString& path, std::string_view fault);

platform::ShortString decimalText(int32_t value);

}  // namespace model
