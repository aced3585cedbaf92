#pragma once
// What libplist (2.2, the version this platform builds on) cannot be given
// safely, found in a property list's raw bytes before it parses them.
//
//   if (const char* hazard = device::libplistHazard(bytes)) ... refuse, saying why
//
// libplist fails on these instead of refusing them:
//   1. a dictionary key holding a NUL character: it cuts the key short, so
//      the value would be read under another key. (A NUL inside a string
//      value is harmless: read with its length, a UTF-16 or XML string is
//      whole; a binary ASCII string ends at the NUL, which changes no
//      boolean reading.)
//   2. deep nesting: its binary parser and its plist_free recurse once per
//      level and overflow the stack;
//   3. a binary list whose objects are referred to from many places: it
//      copies an object at each reference, so a few hundred bytes can stand
//      for billions of nodes; a list that refers to itself never ends.
//      Shared objects are fine as long as what they expand to stays within a
//      budget far beyond any real list.
// A list that is malformed in other ways may pass: libplist refuses it itself.
// The bytes are UTF-8 XML or binary (see PropertyListFile.h for the other
// encodings).
// Thread safety: may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <span>

namespace device {

// Arrays and dictionaries inside one another, the root counting as one, in
// either encoding.
inline constexpr std::size_t kMaxPropertyListDepth = 512;
// What a binary list may expand to once every reference is copied: nodes,
// and bytes of text and data. A list with more objects than that is refused
// as it stands.
inline constexpr std::uint64_t kMaxExpandedNodes = std::uint64_t{1} << 18;
inline constexpr std::uint64_t kMaxExpandedBytes = std::uint64_t{64} << 20;

// Why the bytes must not reach libplist, or null when they may.
[[nodiscard]] const char* libplistHazard(std::span<const std::uint8_t> bytes);

}  // namespace device
