// A single-producer, single-consumer ring of samples: the machine's thread pushes, the
// audio device's thread pops, without locks.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace host {

template <typename Sample>
class SampleRing {
  public:
    explicit SampleRing(std::size_t capacity) : slots_(capacity + 1) {}

    // Producer: gives how many fitted; the rest is dropped.
    std::size_t push(const Sample* data, std::size_t count) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t room = (head + slots_.size() - tail - 1) % slots_.size();
        const std::size_t n = std::min(count, room);
        for (std::size_t i = 0; i < n; ++i) {
            slots_[(tail + i) % slots_.size()] = data[i];
        }
        tail_.store((tail + n) % slots_.size(), std::memory_order_release);
        return n;
    }

    // Consumer: gives how many were there.
    std::size_t pop(Sample* out, std::size_t count) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        const std::size_t available = (tail + slots_.size() - head) % slots_.size();
        const std::size_t n = std::min(count, available);
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = slots_[(head + i) % slots_.size()];
        }
        head_.store((head + n) % slots_.size(), std::memory_order_release);
        return n;
    }

    // Either side; exact for the caller's own side, a snapshot for the other.
    std::size_t size() const {
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        return (tail + slots_.size() - head) % slots_.size();
    }
    std::size_t capacity() const { return slots_.size() - 1; }

  private:
    std::vector<Sample> slots_;
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

}  // namespace host
