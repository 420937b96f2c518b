// The page's options from its URL query (?speed=max&sound-card=none&keys=t2000:Space): the
// launcher's options that make sense in a browser, spelled as on the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/key_script.h"
#include "platform/pc/sound_devices.h"

namespace host {

struct PageOptions {
    double framesPerSecond = 70.0;  // 0: no limit
    pc::SoundCardConfig soundCard;
    std::vector<ScriptedKey> keys;
};

struct PageQueryParse {
    PageOptions options;
    std::string error;  // empty when the query was good
};

// query with or without its leading '?'. Percent escapes are decoded; a '+' stays a plus
// (KP+, Shift+A), as the key names need it.
PageQueryParse parsePageQuery(std::string_view query);

}  // namespace host
