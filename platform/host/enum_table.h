// What the host's tables indexed by an enum share (the host actions, the controls): entry i
// is the one for the enum's value i, and an entry is found by its name.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace host {

template <typename Table, typename Entry, typename Enum>
constexpr bool inEnumOrder(const Table& table, Enum Entry::*value) {
    std::size_t i = 0;
    for (const Entry& entry : table) {
        if (static_cast<std::size_t>(entry.*value) != i++) {
            return false;
        }
    }
    return true;
}

template <typename Table, typename Entry, typename Enum>
std::optional<Enum> valueNamed(const Table& table, Enum Entry::*value, std::string_view name) {
    for (const Entry& entry : table) {
        if (entry.name == name) {
            return entry.*value;
        }
    }
    return std::nullopt;
}

}  // namespace host
