#include "platform/host/zlib_codec.h"

#include <zlib.h>

#include <algorithm>

namespace host {

namespace {
// The first byte says how the rest is kept.
constexpr uint8_t kept = 0;
constexpr uint8_t deflated = 1;
}  // namespace

void ZlibCodec::pack(std::span<const uint8_t> in, std::vector<uint8_t>& out) const {
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    out.resize(1 + size);
    if (compress2(out.data() + 1, &size, in.data(), static_cast<uLong>(in.size()), Z_BEST_SPEED) !=
        Z_OK) {
        // Only memory can run out here; the bytes are then kept as they are.
        out.assign(1, kept);
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    out[0] = deflated;
    out.resize(1 + size);
}

bool ZlibCodec::unpack(std::span<const uint8_t> in, std::span<uint8_t> out) const {
    if (in.empty()) {
        return false;
    }
    if (in[0] == kept) {
        if (in.size() - 1 != out.size()) {
            return false;
        }
        std::copy(in.begin() + 1, in.end(), out.begin());
        return true;
    }
    uLongf size = static_cast<uLongf>(out.size());
    return in[0] == deflated &&
           uncompress(out.data(), &size, in.data() + 1, static_cast<uLong>(in.size() - 1)) ==
               Z_OK &&
           size == out.size();
}

}  // namespace host
