// Outside input quoted back in a message (a bad key script entry, an option's value): in
// double quotes, cut to a length a message line can hold, with control bytes and bytes
// that are no UTF-8 shown as escapes, so that what a user pasted or a file held can never
// move the terminal's cursor, change its colours or fill the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The characters of text shown before the cut ("..." marks it).
inline constexpr std::size_t quotedInputLength = 40;

std::string quotedInput(std::string_view text, std::size_t maxCharacters = quotedInputLength);

}  // namespace host
