/*
 * Finds and loads a settings pane in two steps. First it reads an entry's property list and
 * requires an "entry" dictionary that names a bundle and is marked as a controller. Then it reads
 * the bundle's Info.plist for the executable and principal class names, opens the executable with
 * the dynamic linker and looks the class up in the runtime. Existence checks go through
 * device::resolve. Each failure leaves a message in `error` and returns none or Nil.
 */
#include "apps/settings/PreferenceBundle.h"

#include "platform/device/DeviceRoot.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/objc/Send.h"

#include <dlfcn.h>

#include <filesystem>

using namespace objc::literals;

namespace settings {

namespace {

objc::Strong<NSDictionary> readDictionary(const std::string& devicePath) {
  return objc::cast<NSDictionary>(foundation::readPropertyList(devicePath));
}

objc::Strong<NSObject> valueOf(const NSDictionary& dictionary, const char* key) {
  return dictionary.objectForKey(NSString::from(key).get());
}

// A non-empty string under `key`, or none.
std::optional<std::string> textOf(const NSDictionary& dictionary, const char* key) {
  auto value = valueOf(dictionary, key);
  // A value of any other class counts as missing.
  auto* text = value ? objc::as<NSString>(value->self()) : nullptr;
  // An empty string is treated like a missing key, so `bundle = ""` fails as "names no bundle".
  if (!text || text->utf8().empty()) return std::nullopt;
  return text->utf8();
}

// True for a boolean, number or text that reads true.
bool flagOf(const NSDictionary& dictionary, const char* key) {
  auto value = valueOf(dictionary, key);
  // Anything that answers boolValue, such as a number or a string, is accepted. A missing key or
  // another kind of value reads as false.
  return value && objc::responds(value->self(), "boolValue"_sel) && objc::send<bool()>(value, "boolValue"_sel);
}

}  // namespace

std::string entryPath(std::string_view entryName) {
  return "/Library/PreferenceLoader/Preferences/" + std::string(entryName) + ".plist";
}

std::string bundleFolder(std::string_view bundleName) {
  return "/Library/PreferenceBundles/" + std::string(bundleName) + ".bundle";
}

std::optional<PaneEntry> readEntry(std::string_view entryName, std::string& error) {
  std::string path = entryPath(entryName);
  std::error_code ec;
  // The error_code form returns false on a filesystem error instead of throwing, so an unreadable
  // path reports as no entry.
  if (!std::filesystem::exists(device::resolve(path), ec)) {
    error = "no Settings entry " + path;
    return std::nullopt;
  }
  auto root = readDictionary(path);
  auto entryObject = root ? valueOf(*root, "entry") : nullptr;
  auto* entry = entryObject ? objc::as<NSDictionary>(entryObject->self()) : nullptr;
  if (!entry) {
    error = path + ": not a property list with an \"entry\" dictionary";
    return std::nullopt;
  }
  auto bundle = textOf(*entry, "bundle");
  if (!bundle) {
    error = path + ": the entry names no bundle";
    return std::nullopt;
  }
  if (!flagOf(*entry, "isController")) {
    error = path + ": the entry is not a controller entry (isController)";
    return std::nullopt;
  }
  // A missing label becomes an empty string rather than a failure.
  return PaneEntry{*bundle, textOf(*entry, "label").value_or(std::string())};
}

Class loadPrincipalClass(std::string_view bundleName, std::string& error) {
  std::string folder = bundleFolder(bundleName);
  std::error_code ec;
  if (!std::filesystem::is_directory(device::resolve(folder), ec)) {
    error = "no preference bundle " + folder;
    return Nil;
  }
  std::string infoPath = folder + "/Info.plist";
  auto info = readDictionary(infoPath);
  if (!info) {
    error = infoPath + ": missing, or not a property list with a dictionary at its root";
    return Nil;
  }
  auto executable = textOf(*info, "CFBundleExecutable");
  auto principal = textOf(*info, "NSPrincipalClass");
  if (!executable || !principal) {
    // When both keys are missing, the message names CFBundleExecutable.
    error = infoPath + ": names no " + (executable ? "NSPrincipalClass" : "CFBundleExecutable");
    return Nil;
  }
  std::string executablePath = folder + "/" + *executable;
  // Clears any earlier error, so the dlerror below reports this dlopen's failure.
  dlerror();
  if (!dlopen(device::resolve(executablePath).c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    const char* reason = dlerror();
    error = "cannot load " + executablePath + ": " + (reason ? reason : "unknown error");
    return Nil;
  }
  Class cls = objc_getClass(principal->c_str());
  // The error is set, but `cls` is returned as it is, which is Nil here.
  if (!cls) error = "the principal class " + *principal + " of " + folder + " is not in the runtime";
  return cls;
}

}  // namespace settings
