// The I/O port bus: devices claim ports; an unclaimed port reads FFh and ignores writes.
// A test may attach a trace that records every access in order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t readPort(uint16_t port) = 0;
    virtual void writePort(uint16_t port, uint8_t value) = 0;
};

struct PortAccess {
    enum class Direction : uint8_t { in, out };
    Direction direction = Direction::in;
    uint16_t port = 0;
    uint8_t value = 0;
    friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

class PortBus {
  public:
    PortBus();
    // Claims ports first .. first + count - 1 for device (a later claim replaces).
    void claim(uint16_t first, uint16_t count, PortDevice* device);
    void release(PortDevice* device);

    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);

    // Records every access from now on into trace (nullptr stops recording).
    void attachTrace(std::vector<PortAccess>* trace) { trace_ = trace; }

  private:
    std::array<PortDevice*, 65536> devices_{};
    std::vector<PortAccess>* trace_ = nullptr;
};

}  // namespace pc
