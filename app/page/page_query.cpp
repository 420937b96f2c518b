/*
 * Compares the parsed options with a default-constructed Options, so a speed or sound card setting
 * equal to its default adds no line. Keys and the end moment are reported whenever they are
 * present. The lines keep a fixed order: speed, sound card, keys, end; with nothing to report the
 * vector is empty.
 */
#include "app/page/page_query.h"

#include <algorithm>
#include <cstdio>

#include "platform/host/window_title.h"

namespace app {

namespace {

// "frame 2100", "3000 ms" of machine time.
std::string momentInWords(const host::When& when) {
    return when.kind == host::When::Kind::frame
               ? "frame " + std::to_string(when.value)
               : std::to_string(when.timeNs() / pc::nsPerMs) + " ms";
}

std::string hex(unsigned value) {
    // Room for six hex digits, the h and the terminator: 544 gives "220h".
    char text[8];
    std::snprintf(text, sizeof text, "%Xh", value);
    return text;
}

}  // namespace

std::vector<std::string> pageQueryInForce(const Options& options, std::string_view flight) {
    std::vector<std::string> lines;
    const Options defaults;
    if (options.framesPerSecond != defaults.framesPerSecond) {
        lines.push_back("Speed: " + host::speedText(options.framesPerSecond));
    }
    const pc::SoundCardConfig& card = options.soundCard;
    // An absent card's settings are not compared; for a present one, a single changed setting
    // shows all three.
    if (!card.present) {
        lines.push_back("No sound card: the demo runs without its music");
    } else if (card.base != defaults.soundCard.base || card.irq != defaults.soundCard.irq ||
               card.dma != defaults.soundCard.dma) {
        lines.push_back("Sound card at " + hex(card.base) + ", IRQ " + std::to_string(card.irq) +
                        ", DMA " + std::to_string(card.dma));
    }
    // End entries share the list with typed keys but are not counted as keys: two keys and an end
    // give "2 keys replayed, the machine paused on its last picture".
    const auto typed = std::count_if(options.keys.begin(), options.keys.end(),
                                     [](const host::ScriptedKey& key) { return !key.end; });
    const bool ends = std::any_of(options.keys.begin(), options.keys.end(),
                                  [](const host::ScriptedKey& key) { return key.end; });
    if (!options.keys.empty()) {
        std::string line =
            flight.empty() ? "Keys from the address: " : "The flight " + std::string(flight) + ": ";
        line += std::to_string(typed) + (typed == 1 ? " key" : " keys") + " replayed";
        if (ends) {
            line += ", the machine paused on its last picture";
        }
        lines.push_back(line);
    }
    if (options.exitAfter) {
        lines.push_back("The demo ends at " + momentInWords(*options.exitAfter));
    }
    return lines;
}

}  // namespace app
