#pragma once
// The add-on's preferences file in the device root, laid out as a test needs
// it before the hook library or the device tool reads it.
//
//   test_support::setPreferences({{"enable", test_support::boolean(true)}, {"hide", test_support::text("YES")}});
//   test_support::writePreferencesFile("not a property list");

#include "platform/objc/Object.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace test_support {

// As the Settings application writes it (binary), holding exactly these values.
void setPreferences(std::initializer_list<std::pair<const char*, objc::Strong<NSObject>>> values);
void setPreference(const char* key, bool on);
// With these exact bytes.
void writePreferencesFile(const std::string& bytes);
void removePreferencesFile();

[[nodiscard]] objc::Strong<NSObject> boolean(bool value);
[[nodiscard]] objc::Strong<NSObject> integer(long long value);
[[nodiscard]] objc::Strong<NSObject> text(const char* value);

}  // namespace test_support
