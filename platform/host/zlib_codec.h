// Keyframes packed with zlib (deflate at its fastest level): a keyframe of the scene is
// mostly zeros around a wireframe, which packs to a few kilobytes.
#pragma once

#include "platform/pc/keyframes.h"

namespace host {

class ZlibCodec : public pc::StateCodec {
  public:
    void pack(std::span<const uint8_t> in, std::vector<uint8_t>& out) const override;
    bool unpack(std::span<const uint8_t> in, std::span<uint8_t> out) const override;
};

}  // namespace host
