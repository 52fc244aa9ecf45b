#pragma once
// The unqualified name of a type as the compiler spells it ("Communicator" for Tindra::Common::Communicator),
// for log lines and the service registry's order. GCC and Clang only.
#include <string_view>

namespace Tindra::Common {

template <class T> constexpr std::string_view TypeName()
{
    std::string_view name = __PRETTY_FUNCTION__;
    const auto start = name.find("T = ");
    if (start == std::string_view::npos)
        return "?";
    name.remove_prefix(start + 4);
    name = name.substr(0, name.find_first_of(";]"));
    // Drop the namespaces, but not the ones inside template arguments.
    const auto bracket = name.find('<');
    const auto head = name.substr(0, bracket);
    const auto colons = head.rfind("::");
    if (colons != std::string_view::npos)
        name.remove_prefix(colons + 2);
    return name;
}

} // namespace Tindra::Common
