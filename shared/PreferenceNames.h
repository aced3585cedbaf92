#pragma once
// The preferences file that the settings bundle has the Settings application
// write and that the hook library reads: its place, domain and keys.

namespace shared {

inline constexpr const char* kPreferencesPath = "/var/mobile/Library/Preferences/TessalyPrefs.plist";
inline constexpr const char* kPreferencesDomain = "TessalyPrefs";

inline constexpr const char* kEnableKey = "enable";        // long-press save action on
inline constexpr const char* kHideKey = "hide";            // replace user names
inline constexpr const char* kRedirect1Key = "redirect1";  // stored only: nothing reads it
inline constexpr const char* kRedirect2Key = "redirect2";  // stored only: nothing reads it

}  // namespace shared
