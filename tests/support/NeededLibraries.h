#pragma once
// The libraries a shared library or executable requires: the NEEDED entries
// of its ELF dynamic section, in order.
//
//   auto needed = test_support::neededLibraries("build/prefs/TessalyPrefs");
//   // {"libklipo_preferences.so", ...}, or none with a message in `error`

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

[[nodiscard]] std::optional<std::vector<std::string>> neededLibraries(const std::filesystem::path& file,
                                                                      std::string& error);

}  // namespace test_support
