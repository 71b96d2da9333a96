#pragma once

#include "common/Exceptions.h"

#include <string_view>
#include <type_traits>

namespace common::helpers {

// One row of a (value, name) table for an enumeration that travels as text.
template <typename Enum>
struct NameItem {
    Enum value;
    const char *name;
};

// Row of `value` in [begin, end), or nullptr: for callers that report misses their own way.
template <typename Enum>
const NameItem<Enum> *findNameItem(const NameItem<Enum> *begin, const NameItem<Enum> *end, Enum value)
{
    for (const NameItem<Enum> *item = begin; item != end; ++item) {
        if (item->value == value) {
            return item;
        }
    }
    return nullptr;
}

// First row named exactly `name` in [begin, end), or nullptr.
template <typename Enum>
const NameItem<Enum> *findValueItem(const NameItem<Enum> *begin, const NameItem<Enum> *end, std::string_view name)
{
    for (const NameItem<Enum> *item = begin; item != end; ++item) {
        if (name == item->name) {
            return item;
        }
    }
    return nullptr;
}

// Name of `value` in [begin, end); throws OutOfRangeException "Unknown item: <decimal>".
template <typename Enum>
const char *getNameItem(const NameItem<Enum> *begin, const NameItem<Enum> *end, Enum value)
{
    if (const NameItem<Enum> *item = findNameItem(begin, end, value)) {
        return item->name;
    }
    COMMON_THROW(OutOfRangeException,
                 "Unknown item: ", static_cast<long long>(static_cast<std::underlying_type_t<Enum>>(value)));
}

// Value named exactly `name` in [begin, end); throws OutOfRangeException "Unknown string: <name>".
template <typename Enum>
Enum getValueItem(const NameItem<Enum> *begin, const NameItem<Enum> *end, std::string_view name)
{
    if (const NameItem<Enum> *item = findValueItem(begin, end, name)) {
        return item->value;
    }
    COMMON_THROW(OutOfRangeException, "Unknown string: ", name);
}

} // namespace common::helpers
