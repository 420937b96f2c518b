#include "platform/host/record/sound_track.h"

#include "platform/pc/sound_output.h"

namespace host {

void SoundTrack::silenceUntil(pc::TimeNs t, std::vector<uint8_t>& out) {
    // Track samples that start before t.
    while (endNs() < t) {
        out.push_back(pc::SoundOutput::silence);
        ++written_;
    }
}

void SoundTrack::add(std::span<const uint8_t> data, pc::TimeNs startNs, pc::TimeNs periodNs,
                     std::vector<uint8_t>& out) {
    if (data.empty() || periodNs <= 0) {
        return;
    }
    silenceUntil(startNs, out);
    const pc::TimeNs endNs = startNs + static_cast<pc::TimeNs>(data.size()) * periodNs;
    // Each track sample takes the card's sample playing at its start; whatever the track
    // already holds is never written twice.
    for (pc::TimeNs t = this->endNs(); t < endNs; t = this->endNs()) {
        const auto index = static_cast<std::size_t>((t - startNs) / periodNs);
        out.push_back(data[index]);
        ++written_;
    }
}

}  // namespace host
