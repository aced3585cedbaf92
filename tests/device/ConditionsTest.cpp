// The device's conditions file: read by the one property-list reader, so
// whatever stands at /device.plist gets an answer at once: its conditions,
// the defaults when it is absent, or an error that says why.
#include "platform/device/Conditions.h"

#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace std::string_literals;

namespace {

const std::string kApps =
    "<key>Applications</key><array><dict><key>BundleIdentifier</key><string>com.example.app</string>"
    "<key>URLSchemes</key><array><string>example</string></array></dict></array>";

std::string xml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

struct ConditionsCase : test_support::NamedCase {
  std::function<void(const std::filesystem::path&)> make;  // lays out /device.plist
  const char* error;  // what the error says, or null when the file reads
};

void writeTo(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class ConditionsFile : public testing::TestWithParam<ConditionsCase> {
 protected:
  test_support::DeviceEnvironment env_;
};

TEST_P(ConditionsFile, ReadsOrSaysWhy) {
  GetParam().make(env_.host(device::kConditionsPath));
  std::string error;
  auto conditions = device::loadConditions(error);
  if (!GetParam().error) {
    ASSERT_TRUE(conditions) << error;
    EXPECT_TRUE(conditions->appForScheme("example")) << "the file's applications were read";
  } else {
    EXPECT_FALSE(conditions);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConditionsFile,
    testing::Values(
        ConditionsCase{"Xml", [](const auto& f) { writeTo(f, xml(kApps)); }, nullptr},
        ConditionsCase{"XmlWithByteOrderMark", [](const auto& f) { writeTo(f, "\xEF\xBB\xBF" + xml(kApps)); },
                       nullptr},
        // libplist stopped the process at an assertion reading such a string.
        ConditionsCase{"StringHoldingNul",
                       [](const auto& f) { writeTo(f, xml(kApps + "<key>AdResponse</key><string>ad\0</string>"s)); },
                       "AdResponse must be"},
        ConditionsCase{"Fifo", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "not a regular file"},
        ConditionsCase{"Folder", [](const auto& f) { std::filesystem::create_directory(f); }, "not a regular file"},
        ConditionsCase{"TooLarge",
                       [](const auto& f) {
                         writeTo(f, xml(kApps));
                         std::filesystem::resize_file(f, std::uintmax_t{1} << 30);
                       },
                       "larger than a property list may be"},
        // libplist's parser recursed once per level and overflowed the stack.
        ConditionsCase{"DeepNesting",
                       [](const auto& f) {
                         std::string deep;
                         for (int i = 0; i < 70000; ++i) deep += "<array>";
                         writeTo(f, xml("<key>Deep</key>" + deep));
                       },
                       "nest too deep"},
        // 781 bytes that libplist copied its way to billions of nodes.
        ConditionsCase{"SharedObjectsPastTheBudget",
                       [](const auto& f) {
                         std::string out = "bplist00";
                         std::string table;
                         for (int i = 0; i < 40; ++i) {
                           table += static_cast<char>(out.size());
                           out += i < 39 ? "\xA2"s + static_cast<char>(i + 1) + static_cast<char>(i + 1) : "\x09"s;
                         }
                         std::string trailer(32, '\0');
                         trailer[6] = 1;
                         trailer[7] = 1;
                         trailer[15] = 40;
                         trailer[31] = static_cast<char>(out.size());
                         writeTo(f, out + table + trailer);
                       },
                       "expand to too many nodes"}),
    test_support::CaseName());

TEST(Conditions, AnAbsentFileGivesTheDefaults) {
  test_support::DeviceEnvironment env;
  std::string error;
  auto conditions = device::loadConditions(error);
  ASSERT_TRUE(conditions) << error;
  EXPECT_EQ(conditions->systemVersion, "9.2");
  EXPECT_TRUE(conditions->applications.empty());
}

}  // namespace
