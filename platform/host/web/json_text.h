// Text for the page's script in JSON, the form in which the module hands it structured
// answers (its controls' table, a file's verdict, the query's options in force).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// A JSON string: quoted, with quotes, backslashes and control bytes escaped.
std::string jsonString(std::string_view text);
// A JSON array of strings.
std::string jsonStrings(const std::vector<std::string>& texts);

}  // namespace host
