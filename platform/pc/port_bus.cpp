/*
 * Routes each access through a table with one device pointer per port, so a read or write costs
 * one lookup. A separate list records who holds which ranges: claiming checks new ranges against
 * it before filling the table, and releasing finds the claim by id and clears the same entries.
 * The claim object carries that id back when it is destroyed or assigned over.
 */
#include "platform/pc/port_bus.h"

#include <algorithm>
#include <cstdio>

namespace pc {

namespace {

constexpr uint32_t portCount = 0x10000;

}  // namespace

std::string portRangeText(PortRange range) {
    char text[16];
    if (range.count <= 1) {
        std::snprintf(text, sizeof text, "%X", unsigned{range.first});
    } else {
        // end() is one past the last port, so first 3C0h with count 20h ends at 3E0h and prints as
        // 3C0-3DF.
        std::snprintf(text, sizeof text, "%X-%X", unsigned{range.first},
                      static_cast<unsigned>(range.end() - 1));
    }
    return text;
}

// The base class is built first, so the message reads both names before they are moved into the
// members.
PortConflict::PortConflict(std::string claimant, PortRange wanted, std::string holder,
                           PortRange held)
    : std::runtime_error("the " + claimant + "'s ports " + portRangeText(wanted) + " overlap the " +
                         holder + "'s " + portRangeText(held)),
      claimant_(std::move(claimant)),
      holder_(std::move(holder)),
      wanted_(wanted),
      held_(held) {}

PortClaim::PortClaim(PortClaim&& other) noexcept : bus_(other.bus_), id_(other.id_) {
    // The emptied source no longer releases anything, so the ports are freed once.
    other.bus_ = nullptr;
}

PortClaim& PortClaim::operator=(PortClaim&& other) noexcept {
    if (this != &other) {
        release();
        bus_ = other.bus_;
        id_ = other.id_;
        other.bus_ = nullptr;
    }
    return *this;
}

PortClaim::~PortClaim() {
    release();
}

void PortClaim::release() {
    if (bus_ != nullptr) {
        bus_->release(id_);
        bus_ = nullptr;
    }
}

PortBus::PortBus() : devices_(portCount, nullptr) {}

PortBus::~PortBus() = default;

PortClaim PortBus::claim(std::string_view owner, std::span<const PortRange> ranges,
                         PortDevice& device) {
    for (auto range = ranges.begin(); range != ranges.end(); ++range) {
        // The sum is 32 bits wide and does not wrap: FFFFh with count 1 ends at 10000h and passes,
        // count 2 gives 10001h and is refused.
        if (range->end() > portCount) {
            throw std::out_of_range("the " + std::string(owner) + "'s ports " +
                                    portRangeText(*range) + " run past FFFF");
        }
        for (const Claim& held : claims_) {
            for (const PortRange& heldRange : held.ranges) {
                if (range->overlaps(heldRange)) {
                    throw PortConflict(std::string(owner), *range, held.owner, heldRange);
                }
            }
        }
        for (auto earlier = ranges.begin(); earlier != range; ++earlier) {
            if (range->overlaps(*earlier)) {
                throw PortConflict(std::string(owner), *range, std::string(owner), *earlier);
            }
        }
    }
    // The checks are all done by here, so a refused claim leaves both the list and the table as
    // they were.
    Claim& claim = claims_.emplace_back();
    claim.id = nextId_++;
    claim.owner = owner;
    claim.ranges.assign(ranges.begin(), ranges.end());
    for (const PortRange& range : ranges) {
        std::fill_n(devices_.begin() + range.first, range.count, &device);
    }
    return PortClaim(this, claim.id);
}

void PortBus::release(uint32_t id) {
    const auto claim =
        std::find_if(claims_.begin(), claims_.end(), [id](const Claim& c) { return c.id == id; });
    if (claim == claims_.end()) {
        return;
    }
    // Held ranges do not overlap, so clearing these entries cannot drop another claim's device.
    for (const PortRange& range : claim->ranges) {
        std::fill_n(devices_.begin() + range.first, range.count, nullptr);
    }
    claims_.erase(claim);
}

std::vector<PortBus::MappedRange> PortBus::portMap() const {
    std::vector<MappedRange> map;
    for (const Claim& claim : claims_) {
        for (const PortRange& range : claim.ranges) {
            map.push_back({range, claim.owner});
        }
    }
    std::sort(map.begin(), map.end(), [](const MappedRange& a, const MappedRange& b) {
        return a.range.first < b.range.first;
    });
    return map;
}

uint8_t PortBus::in(uint16_t port) {
    PortDevice* device = devices_[port];
    const uint8_t value = device != nullptr ? device->readPort(port) : 0xFF;
    if (trace_ != nullptr) {
        trace_->push_back({PortAccess::Direction::in, port, value});
    }
    return value;
}

void PortBus::out(uint16_t port, uint8_t value) {
    if (trace_ != nullptr) {
        // Recorded before the device runs, so accesses it makes in turn follow this one; in()
        // needs the value first, so there they precede it.
        trace_->push_back({PortAccess::Direction::out, port, value});
    }
    if (PortDevice* device = devices_[port]) {
        device->writePort(port, value);
    }
}

}  // namespace pc
