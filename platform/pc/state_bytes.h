// A part's state as bytes, for the machine's keyframes (keyframes.h): each part writes its
// members in one order and reads them back in the same. The bytes never leave the process
// that wrote them (function pointers and host pointers stay valid), so nothing here is a
// file format; a reader that runs out of bytes is a bug in a part, and stops the process.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace pc {

class StateWriter {
  public:
    explicit StateWriter(std::vector<uint8_t>& out) : out_(out) {}

    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void put(const T& value) { putBytes(&value, sizeof value); }
    void putBytes(const void* data, std::size_t count) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), bytes, bytes + count);
    }
    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void putVector(const std::vector<T>& values) {
        put(static_cast<uint64_t>(values.size()));
        putBytes(values.data(), values.size() * sizeof(T));
    }
    void putString(const std::string& text) {
        put(static_cast<uint64_t>(text.size()));
        putBytes(text.data(), text.size());
    }

  private:
    std::vector<uint8_t>& out_;
};

class StateReader {
  public:
    explicit StateReader(std::span<const uint8_t> in) : in_(in) {}

    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void get(T& value) { getBytes(&value, sizeof value); }
    template <typename T>
    requires std::is_trivially_copyable_v<T> T get() {
        T value;
        get(value);
        return value;
    }
    void getBytes(void* data, std::size_t count);
    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void getVector(std::vector<T>& values) {
        values.resize(static_cast<std::size_t>(get<uint64_t>()));
        getBytes(values.data(), values.size() * sizeof(T));
    }
    void getString(std::string& text) {
        text.resize(static_cast<std::size_t>(get<uint64_t>()));
        getBytes(text.data(), text.size());
    }
    bool atEnd() const { return at_ == in_.size(); }

  private:
    std::span<const uint8_t> in_;
    std::size_t at_ = 0;
};

}  // namespace pc
