/*
 * Loads the whole preferences file into a dictionary and looks the key up. The value's boolValue
 * is returned only when the value answers that message; a missing file, key or answer reads false.
 */
#include "hook/ReadPreference.h"

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/Send.h"
#include "shared/PreferenceNames.h"

using namespace objc::literals;

namespace hook {

bool readPreference(const char* key) {
  auto preferences = NSMutableDictionary::dictionaryWithContentsOfFile(NSString::from(shared::kPreferencesPath).get());
  objc::Strong<NSObject> value =
      preferences ? preferences->objectForKeyedSubscript(NSString::from(key).get()) : nullptr;
  if (!value || !value->respondsToSelector("boolValue"_sel)) return false;
  return objc::send<bool()>(value, "boolValue"_sel);
}

}  // namespace hook
