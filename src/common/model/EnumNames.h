#pragma once
// Name tables for enumerations: NameOf(value) and ParseEnum<E>(name) over one table per enum, so that a
// name is spelt in one place. A value outside the table (a corrupt save, a bad cast) has no name:
// NameOf answers an empty view and IsDefined answers false, so callers can fall back instead of crashing.
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace Tindra::Common {

template <class E> struct EnumName
{
    E Value;
    std::string_view Name;
};

// Specialise with `static constexpr EnumName<E> Table[]` listing every value.
template <class E> struct EnumNames;

template <class E> constexpr std::string_view NameOf(E value)
{
    for (const auto& entry : EnumNames<E>::Table)
        if (entry.Value == value)
            return entry.Name;
    return {};
}

template <class E> constexpr bool IsDefined(E value)
{
    return !NameOf(value).empty();
}

template <class E> constexpr std::optional<E> ParseEnum(std::string_view name)
{
    for (const auto& entry : EnumNames<E>::Table)
        if (entry.Name == name)
            return entry.Value;
    return std::nullopt;
}

// "A, B, C": every name of the table, for messages that say what would have been accepted.
template <class E> std::string EnumNameList()
{
    std::string list;
    for (const auto& entry : EnumNames<E>::Table)
        list += (list.empty() ? "" : ", ") + std::string(entry.Name);
    return list;
}

// The number of named values, e.g. 13 ranks and 4 suits.
template <class E> constexpr int EnumCount()
{
    return int(std::size(EnumNames<E>::Table));
}

} // namespace Tindra::Common
