/*
 * Copies out a state's next bytes, stopping the process when too few remain.
 */
#include "platform/pc/state_bytes.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

void StateReader::getBytes(void* data, std::size_t count) {
    // at_ never exceeds the size, so this subtraction cannot wrap.
    if (count > in_.size() - at_) {
        std::fputs("taedquen: a keyframe holds fewer bytes than a part reads back\n", stderr);
        std::abort();
    }
    if (count > 0) {
        std::memcpy(data, in_.data() + at_, count);
    }
    at_ += count;
}

}  // namespace pc
