// The page's query in words for its start overlay, so that a visitor sees before the start
// what the address changes: the machine's speed, its sound card, the keys or the flight it
// replays, the end it sets. The page's own defaults say nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace app {

// One line per option in force. flight: the address of the key file the query named
// (keys=@URL), whose keys options.keys holds; empty when its keys were written out.
std::vector<std::string> pageQueryInForce(const Options& options, std::string_view flight);

}  // namespace app
