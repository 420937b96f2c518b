// The I/O port bus: in(port) and out(port, byte) reach the device that claimed the port; an
// unclaimed port reads FFh and ignores writes. A device claims its ports under its name,
// all of them at once, and holds the claim as an object: its ports are free again when the
// claim goes, which is when the device goes. A claim that overlaps one already held is
// refused, naming the holder, so two devices never answer at one port and none silently
// takes another's. The claims held are the machine's port map (portMap()).
// A test may attach a trace that records every access in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t readPort(uint16_t port) = 0;
    virtual void writePort(uint16_t port, uint8_t value) = 0;
};

// Ports first .. first + count - 1.
struct PortRange {
    uint16_t first = 0;
    uint16_t count = 1;
    uint32_t end() const { return uint32_t{first} + count; }
    bool holds(uint16_t port) const { return port >= first && port < end(); }
    bool overlaps(PortRange other) const { return first < other.end() && other.first < end(); }
    friend bool operator==(const PortRange&, const PortRange&) = default;
};

// "3C0-3DF" (hexadecimal, as DOS documentation writes port numbers); "3DA" for one port.
std::string portRangeText(PortRange range);

struct PortAccess {
    enum class Direction : uint8_t { in, out };
    Direction direction = Direction::in;
    uint16_t port = 0;
    uint8_t value = 0;
    friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

class PortBus;

// A device's hold on its ports; releases them when it goes. Move-only. The bus must
// outlive it (the machine owns the bus, and the devices on it go before it).
class PortClaim {
  public:
    PortClaim() = default;
    PortClaim(PortClaim&& other) noexcept;
    PortClaim& operator=(PortClaim&& other) noexcept;
    ~PortClaim();
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    bool held() const { return bus_ != nullptr; }

  private:
    friend class PortBus;
    PortClaim(PortBus* bus, uint32_t id) : bus_(bus), id_(id) {}
    void release();

    PortBus* bus_ = nullptr;
    uint32_t id_ = 0;
};

// A claim refused because another holds some of its ports.
class PortConflict : public std::runtime_error {
  public:
    PortConflict(std::string claimant, PortRange wanted, std::string holder, PortRange held);

    const std::string& claimant() const { return claimant_; }
    const std::string& holder() const { return holder_; }
    PortRange wanted() const { return wanted_; }  // the claimant's range that overlaps
    PortRange held() const { return held_; }      // the holder's range it overlaps

  private:
    std::string claimant_;
    std::string holder_;
    PortRange wanted_;
    PortRange held_;
};

class PortBus {
  public:
    PortBus();
    ~PortBus();
    PortBus(const PortBus&) = delete;
    PortBus& operator=(const PortBus&) = delete;

    // Claims every port of ranges for device under owner's name, or none: throws
    // PortConflict when one of them is held already (or when ranges overlap each other,
    // or run past port FFFFh).
    [[nodiscard]] PortClaim claim(std::string_view owner, std::span<const PortRange> ranges,
                                  PortDevice& device);
    [[nodiscard]] PortClaim claim(std::string_view owner, std::initializer_list<PortRange> ranges,
                                  PortDevice& device) {
        return claim(owner, std::span<const PortRange>(ranges.begin(), ranges.size()), device);
    }

    // The ports claimed now, in port order, each range with its owner's name.
    struct MappedRange {
        PortRange range;
        std::string owner;
        friend bool operator==(const MappedRange&, const MappedRange&) = default;
    };
    std::vector<MappedRange> portMap() const;

    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);

    // Records every access from now on into trace (nullptr stops recording).
    void attachTrace(std::vector<PortAccess>* trace) { trace_ = trace; }

  private:
    friend class PortClaim;
    struct Claim {
        uint32_t id = 0;
        std::string owner;
        std::vector<PortRange> ranges;
    };
    void release(uint32_t id);

    std::vector<PortDevice*> devices_;  // one per port
    std::vector<Claim> claims_;
    uint32_t nextId_ = 1;
    std::vector<PortAccess>* trace_ = nullptr;
};

}  // namespace pc
