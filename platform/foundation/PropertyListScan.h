#pragma once
// What libplist (2.2, the version this platform builds on) cannot be given
// safely, found in a property list's raw bytes before it parses them.
//
//   if (const char* hazard = foundation::libplistHazard(bytes)) ... refuse, saying why
//
// libplist fails on these instead of refusing them:
//   1. text holding a NUL character: it cuts ASCII strings and XML keys short
//      and stops the process at an assertion when a UTF-16 string or an XML
//      string is read;
//   2. deep nesting: its binary parser and its plist_free recurse once per
//      level and overflow the stack;
//   3. a binary list in which an array or dictionary is referred to from two
//      places: it copies the object at each reference, so a few hundred bytes
//      can stand for billions of nodes.
// A list that is malformed in other ways may pass: libplist refuses it itself.
// Thread safety: may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <span>

namespace foundation {

// Arrays and dictionaries inside one another, the root counting as one.
inline constexpr std::size_t kMaxPropertyListDepth = 512;
// Arrays and dictionaries in an XML list, wherever they are: a generous
// bound on its depth that keeps plist_free's recursion far from the stack's
// end without parsing the XML.
inline constexpr std::size_t kMaxXmlContainers = 65536;

// Why the bytes must not reach libplist, or null when they may.
[[nodiscard]] const char* libplistHazard(std::span<const std::uint8_t> bytes);

}  // namespace foundation
