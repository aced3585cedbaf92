/*
 * Prepares the preferences file under the current device root. setPreferences builds a dictionary
 * from the given pairs and writes it as a binary property list, while writePreferencesFile puts
 * raw bytes at the same resolved path. Each writer first makes the parent folder, since a fresh
 * device root has none. The value helpers wrap booleans, integers and text as Foundation objects
 * for setPreferences.
 */
#include "tests/support/PreferencesFile.h"

#include "platform/device/DeviceRoot.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "shared/PreferenceNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace test_support {

namespace {

std::filesystem::path preferencesFile() { return device::resolve(shared::kPreferencesPath); }

void makePreferencesFolder() { std::filesystem::create_directories(preferencesFile().parent_path()); }

}  // namespace

void setPreferences(std::initializer_list<std::pair<const char*, objc::Strong<NSObject>>> values) {
  auto prefs = objc::make<NSMutableDictionary>();
  for (const auto& [key, value] : values) prefs->setObjectForKey(value.get(), NSString::from(key).get());
  makePreferencesFolder();
  std::string error;
  // On failure ASSERT_TRUE only returns from this helper, so the calling test goes on unless it
  // checks for fatal failures.
  ASSERT_TRUE(foundation::writePropertyList(prefs.get(), shared::kPreferencesPath,
                                            foundation::PropertyListFormat::Binary, &error))
      << error;
}

void setPreference(const char* key, bool on) { setPreferences({{key, boolean(on)}}); }

void writePreferencesFile(const std::string& bytes) {
  makePreferencesFolder();
  std::ofstream(preferencesFile(), std::ios::binary | std::ios::trunc) << bytes;
}

void removePreferencesFile() { std::filesystem::remove(preferencesFile()); }

objc::Strong<NSObject> boolean(bool value) { return NSNumber::numberWithBool(value); }
objc::Strong<NSObject> integer(long long value) { return NSNumber::numberWithLongLong(value); }
objc::Strong<NSObject> text(const char* value) { return NSString::from(value); }

}  // namespace test_support
