// The text of the "Application Error" box, shown for a failure before the
// message loop runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dotwander {

inline constexpr const char* kApplicationErrorTitle = "Application Error";

// "Exception <class> in module <module> at <address>.\r\n<message>[.]\r\n":
// the address as at least eight upper-case hexadecimal digits, and a full
// stop after the message unless it already ends with one.
std::string ApplicationErrorText(std::string_view className, std::string_view moduleFileName,
                                 std::uintptr_t moduleRelativeAddress, std::string_view message);

}  // namespace dotwander
