/*
 * Reads and writes the device conditions property list and keeps one parsed copy for the process.
 * loadConditions finds the file in the device root and returns defaults when it is absent.
 * Otherwise readString, readBool and readApps fill a Conditions; each leaves the default alone
 * when its key is missing and reports the first key of the wrong type. saveConditions writes every
 * field back as XML in one replace. conditions() parses once under a mutex and keeps the result
 * until reloadConditions drops it.
 */
#include "platform/device/Conditions.h"

#include "platform/device/DeviceRoot.h"
#include "platform/device/Files.h"
#include "platform/device/PropertyListFile.h"

#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace device {

namespace {

// A missing key returns true and leaves `out` untouched, so the field keeps its default; a key of
// the wrong type returns false with a message that names the key.
bool readString(plist_t dict, const char* key, std::string& out, std::string& error) {
  plist_t node = plist_dict_get_item(dict, key);
  if (!node) return true;
  if (plist_get_node_type(node) != PLIST_STRING) {
    error = std::string(key) + " must be a string";
    return false;
  }
  out = plistString(node);
  return true;
}

bool readBool(plist_t dict, const char* key, bool& out, std::string& error) {
  plist_t node = plist_dict_get_item(dict, key);
  if (!node) return true;
  if (plist_get_node_type(node) != PLIST_BOOLEAN) {
    error = std::string(key) + " must be a boolean";
    return false;
  }
  uint8_t value = 0;
  plist_get_bool_val(node, &value);
  out = value != 0;
  return true;
}

// Stops at the first bad entry; the caller then throws away the whole Conditions, including apps
// already pushed. An entry without BundleIdentifier gets an empty one.
bool readApps(plist_t dict, std::vector<InstalledApp>& out, std::string& error) {
  plist_t list = plist_dict_get_item(dict, "Applications");
  if (!list) return true;
  if (plist_get_node_type(list) != PLIST_ARRAY) {
    error = "Applications must be an array";
    return false;
  }
  for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
    plist_t entry = plist_array_get_item(list, i);
    if (plist_get_node_type(entry) != PLIST_DICT) {
      error = "each entry of Applications must be a dictionary";
      return false;
    }
    InstalledApp app;
    if (!readString(entry, "BundleIdentifier", app.bundleIdentifier, error) ||
        !readString(entry, "DataContainer", app.dataContainer, error)) {
      return false;
    }
    if (plist_t schemes = plist_dict_get_item(entry, "URLSchemes")) {
      if (plist_get_node_type(schemes) != PLIST_ARRAY) {
        error = "URLSchemes must be an array of strings";
        return false;
      }
      for (uint32_t k = 0; k < plist_array_get_size(schemes); ++k) {
        plist_t scheme = plist_array_get_item(schemes, k);
        if (plist_get_node_type(scheme) != PLIST_STRING) {
          error = "URLSchemes must be an array of strings";
          return false;
        }
        app.urlSchemes.push_back(plistString(scheme));
      }
    }
    out.push_back(std::move(app));
  }
  return true;
}

// Built in rather than read from the file, so app() and appForScheme() find it even when
// Applications is empty; a listed app with the same identifier or scheme wins, because the list is
// searched first.
const InstalledApp& browser() {
  static const InstalledApp safari{"com.apple.mobilesafari", {"http", "https"}, ""};
  return safari;
}

std::mutex conditionsMutex;
std::unique_ptr<Conditions>& loaded() {
  static std::unique_ptr<Conditions> current;
  return current;
}

}  // namespace

bool Conditions::hasAlertController() const {
  // atoi reads only the leading number: "9.2" gives 9 and "10.0" gives 10, while an empty or
  // non-numeric string gives 0 and so counts as below 8.
  int major = std::atoi(systemVersion.c_str());
  return major >= 8;
}

bool Conditions::hasSocial() const { return std::atoi(systemVersion.c_str()) >= 6; }

const InstalledApp* Conditions::app(const std::string& bundleIdentifier) const {
  for (const auto& a : applications) {
    if (a.bundleIdentifier == bundleIdentifier) return &a;
  }
  return bundleIdentifier == browser().bundleIdentifier ? &browser() : nullptr;
}

const InstalledApp* Conditions::appForScheme(const std::string& scheme) const {
  for (const auto& a : applications) {
    for (const auto& s : a.urlSchemes) {
      if (s == scheme) return &a;
    }
  }
  for (const auto& s : browser().urlSchemes) {
    if (s == scheme) return &browser();
  }
  return nullptr;
}

std::optional<Conditions> loadConditions(std::string& error) {
  auto path = resolve(kConditionsPath);
  auto file = readPropertyListFile(path);
  // An absent file is not an error: every key takes its default.
  if (file.absent) return Conditions{};
  plist_t root = file.root.get();
  if (!root) {
    error = path.string() + ": " + file.error;
    return std::nullopt;
  }
  if (plist_get_node_type(root) != PLIST_DICT) {
    error = path.string() + ": not a property list with a dictionary at its root";
    return std::nullopt;
  }
  Conditions c;
  if (!readString(root, "SystemVersion", c.systemVersion, error) ||
      !readBool(root, "TableViewLabelClass", c.tableViewLabelClass, error) ||
      !readBool(root, "TwitterServiceAvailable", c.twitterServiceAvailable, error) ||
      !readString(root, "AdResponse", c.adResponse, error) || !readApps(root, c.applications, error)) {
    // The readers' message names only the key, so the file path is put in front here.
    error = path.string() + ": " + error;
    return std::nullopt;
  }
  // Any other string, the empty string included, is refused here at load time.
  if (c.adResponse != "ad" && c.adResponse != "failure") {
    error = path.string() + ": AdResponse must be \"ad\" or \"failure\"";
    return std::nullopt;
  }
  return c;
}

bool saveConditions(const Conditions& c, std::string& error) {
  PlistNode owner(plist_new_dict());
  plist_t root = owner.get();
  plist_dict_set_item(root, "SystemVersion", plist_new_string(c.systemVersion.c_str()));
  plist_dict_set_item(root, "TableViewLabelClass", plist_new_bool(c.tableViewLabelClass));
  plist_dict_set_item(root, "TwitterServiceAvailable", plist_new_bool(c.twitterServiceAvailable));
  plist_dict_set_item(root, "AdResponse", plist_new_string(c.adResponse.c_str()));
  plist_t apps = plist_new_array();
  for (const auto& a : c.applications) {
    plist_t entry = plist_new_dict();
    plist_dict_set_item(entry, "BundleIdentifier", plist_new_string(a.bundleIdentifier.c_str()));
    plist_t schemes = plist_new_array();
    for (const auto& s : a.urlSchemes) plist_array_append_item(schemes, plist_new_string(s.c_str()));
    plist_dict_set_item(entry, "URLSchemes", schemes);
    plist_dict_set_item(entry, "DataContainer", plist_new_string(a.dataContainer.c_str()));
    plist_array_append_item(apps, entry);
  }
  plist_dict_set_item(root, "Applications", apps);
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root, &xml, &length);
  // plist_to_xml allocates the text, which is freed with plist's own function once the write has
  // returned.
  std::unique_ptr<char, decltype(&plist_to_xml_free)> xmlOwner(xml, &plist_to_xml_free);
  auto path = resolve(kConditionsPath);
  return writeFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(xml), length}, error, path.string());
}

const Conditions& conditions() {
  std::lock_guard lock(conditionsMutex);
  auto& current = loaded();
  if (!current) {
    std::string error;
    auto read = loadConditions(error);
    if (!read) {
      std::fprintf(stderr, "klipo: %s\n", error.c_str());
      // Exits with status 2 and the message on stderr, so no caller ever receives conditions from
      // a malformed file.
      std::exit(2);
    }
    current = std::make_unique<Conditions>(std::move(*read));
  }
  return *current;
}

void reloadConditions() {
  std::lock_guard lock(conditionsMutex);
  // Dropping the cached copy frees it, so a reference from an earlier conditions() dangles; the
  // next call reads the file again.
  loaded().reset();
}

}  // namespace device
