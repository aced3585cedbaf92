#pragma once
// printf-style formatting with "%@" for objects (their description).

#include <cstdarg>
#include <string>

namespace foundation {
std::string formatV(const char* format, std::va_list args);
std::string format(const char* format, ...);
}  // namespace foundation
