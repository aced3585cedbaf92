#pragma once
// Files and clips for save tests: the project's sample clip, other real
// videos made from it, and a file's bytes.

#include <cstddef>
#include <filesystem>
#include <string>

namespace hooktest {

[[nodiscard]] std::string readFile(const std::filesystem::path& path);
// The sample clip that the project ships.
[[nodiscard]] const std::string& sampleClip();
// The sample clip with a padding box of `padding` bytes after it: another
// real video, a different one for each padding.
[[nodiscard]] std::string paddedClip(std::size_t padding);

}  // namespace hooktest
