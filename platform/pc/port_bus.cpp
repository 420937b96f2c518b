#include "platform/pc/port_bus.h"

namespace pc {

PortBus::PortBus() = default;

void PortBus::claim(uint16_t first, uint16_t count, PortDevice* device) {
    for (uint32_t port = first; port < uint32_t{first} + count && port < devices_.size(); ++port) {
        devices_[port] = device;
    }
}

void PortBus::release(PortDevice* device) {
    for (auto& claimed : devices_) {
        if (claimed == device) {
            claimed = nullptr;
        }
    }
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
        trace_->push_back({PortAccess::Direction::out, port, value});
    }
    if (PortDevice* device = devices_[port]) {
        device->writePort(port, value);
    }
}

}  // namespace pc
