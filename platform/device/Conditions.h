#pragma once
// The device's own conditions, kept in one property list in the device root,
// "/device.plist" (XML or binary). Every key is optional:
//
//   SystemVersion            string, default "9.2"; below "8.0" the system has
//                            no UIAlertController and UIAlertAction, below
//                            "6.0" no Social framework
//   TableViewLabelClass      boolean, default true: the private label class
//                            "UITableViewLabel" exists
//   TwitterServiceAvailable  boolean, default true
//   AdResponse               string, "ad" (default) or "failure": how a banner's
//                            ad request ends
//   Applications             array of dictionaries, one per installed app:
//                              BundleIdentifier  string
//                              URLSchemes        array of strings
//                              DataContainer     string, device path of its
//                                                data container
//
// The browser ("com.apple.mobilesafari", schemes http and https) is always
// installed. A file that cannot be read as such a dictionary is an error.

#include <optional>
#include <string>
#include <vector>

namespace device {

struct InstalledApp {
  std::string bundleIdentifier;
  std::vector<std::string> urlSchemes;
  std::string dataContainer;
};

struct Conditions {
  std::string systemVersion = "9.2";
  bool tableViewLabelClass = true;
  bool twitterServiceAvailable = true;
  std::string adResponse = "ad";
  std::vector<InstalledApp> applications;

  [[nodiscard]] bool hasAlertController() const;
  [[nodiscard]] bool hasSocial() const;
  [[nodiscard]] const InstalledApp* app(const std::string& bundleIdentifier) const;
  // The installed app that declares `scheme` (the browser for http/https).
  [[nodiscard]] const InstalledApp* appForScheme(const std::string& scheme) const;
};

inline constexpr const char* kConditionsPath = "/device.plist";

// Reads the device root's conditions; defaults when the file is absent, none
// (and a message in `error`) when it is malformed.
[[nodiscard]] std::optional<Conditions> loadConditions(std::string& error);
// Writes them, replacing the file; false (and a message) on failure.
bool saveConditions(const Conditions& conditions, std::string& error);

// The conditions of the device root, read at first use and again after
// reloadConditions(). A malformed file stops the process with its message.
[[nodiscard]] const Conditions& conditions();
// Start-up only: references from conditions() must not be held across it.
void reloadConditions();

}  // namespace device
