#pragma once
// Clips for save and import tests: the sample clip that the project ships,
// other real videos made from it, and a file's bytes.
//
//   server.serveBytes("/clip.mp4", test_support::sampleClip());
//   EXPECT_EQ(test_support::readFile(env_.host(asset)), test_support::paddedClip(4096));

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

[[nodiscard]] std::string readFile(const std::filesystem::path& path);
[[nodiscard]] const std::string& sampleClip();
// The sample clip with an MP4 "free" box after it holding `padding`: another
// real video, a different one for each padding.
[[nodiscard]] std::string paddedClip(std::string_view padding);
// ... holding `bytes` bytes.
[[nodiscard]] std::string paddedClip(std::size_t bytes);

}  // namespace test_support
