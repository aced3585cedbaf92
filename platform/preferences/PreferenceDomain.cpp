/*
 * Reads and writes single keys of a per-domain property-list file. Reads go straight to the file
 * and give nothing on any failure. Stores run through `store`, which checks the domain name, makes
 * the folder, takes the domain's lock file, rereads the dictionary under that lock, copies it with
 * the one key changed and writes the whole file back in binary form. `storeValue` and
 * `storeValueUnlessSet` differ only in the `unlessSet` flag and in how they map the three-way
 * `Outcome` onto their results.
 */
#include "platform/preferences/PreferenceDomain.h"

#include "platform/device/DeviceRoot.h"
#include "platform/device/Events.h"
#include "platform/device/FileLock.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace preferences {

namespace {

// A domain names one file inside the preferences folder.
bool isDomainName(std::string_view domain) {
  // Rejecting empty, ".", ".." and any slash keeps the path that `domainPath` builds one file
  // directly inside the folder; "a/b" and ".." are refused.
  return !domain.empty() && domain != "." && domain != ".." && domain.find('/') == std::string_view::npos;
}

objc::Strong<NSDictionary> readDomain(const std::string& path) {
  return objc::cast<NSDictionary>(foundation::readPropertyList(path));
}

}  // namespace

std::string domainPath(std::string_view domain) {
  // No check here: for "TessalyPrefs" this gives the folder plus "/TessalyPrefs.plist", and
  // callers test `isDomainName` first.
  return std::string(kPreferencesFolder) + "/" + std::string(domain) + ".plist";
}

objc::Strong<NSObject> storedValue(std::string_view domain, std::string_view key) {
  if (!isDomainName(domain)) return nullptr;
  auto values = readDomain(domainPath(domain));
  // Takes no lock; a missing file, a root that is not a dictionary and an absent key all give
  // nullptr.
  return values ? values->objectForKey(NSString::from(key).get()) : nullptr;
}

namespace {

// `AlreadySet` comes only from the `unlessSet` path.
enum class Outcome { Stored, AlreadySet, Failed };

// A failed read that says nothing of what the file holds: storing over it
// would lose the domain's other keys.
bool passing(int readError) {
  // These errors describe the reading process's situation rather than the file's contents; any
  // other value, including 0, lets the store go on and treat the file as holding no dictionary.
  return readError == ENOMEM || readError == EMFILE || readError == ENFILE || readError == EIO ||
         readError == EACCES || readError == EPERM || readError == EINTR || readError == EAGAIN;
}

Outcome store(std::string_view domain, std::string_view key, NSObject* value, bool unlessSet, std::string* error) {
  // The message is kept only when the caller passed an `error` to fill.
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return Outcome::Failed;
  };
  if (!isDomainName(domain)) return fail("\"" + std::string(domain) + "\" is not a preferences domain");
  if (!value) return fail("no value to store under " + std::string(key));
  std::string path = domainPath(domain);
  std::error_code ec;
  // `create_directories` reports no error when the folder already exists, so this runs on every
  // store.
  std::filesystem::create_directories(device::resolve(kPreferencesFolder), ec);
  if (ec) return fail("cannot create " + std::string(kPreferencesFolder) + ": " + ec.message());

  // Writers of one domain take turns, in every process, so that none of them
  // writes back a file that another has changed since it read it.
  std::string lockError;
  auto lock = device::FileLock::acquire(path + ".lock", lockError);
  if (!lock) return fail(lockError);
  int readError = 0;
  // The read happens under the lock so that the copy reflects every store finished before this
  // one.
  auto old = objc::cast<NSDictionary>(foundation::readPropertyList(path, &readError));
  if (passing(readError)) return fail("cannot read " + path + ": " + std::strerror(readError));
  auto name = NSString::from(key);
  // A missing or non-dictionary file counts as not set, so the value is stored.
  if (unlessSet && old && old->objectForKey(name.get())) return Outcome::AlreadySet;
  // Copying every old entry is what keeps the domain's other keys through the write.
  auto values = old ? objc::make<NSMutableDictionary>(old->entries()) : objc::make<NSMutableDictionary>();
  // Worked out before the write: true only when no dictionary was read yet something is at the
  // path; `symlink_status` lets a dangling link count, and a missing file gives false, so first
  // stores log nothing.
  bool replacing = !old && std::filesystem::exists(std::filesystem::symlink_status(device::resolve(path), ec));
  values->setObjectForKey(value, name.get());
  // `writePropertyList` fills `error` itself on failure.
  if (!foundation::writePropertyList(values.get(), path, foundation::PropertyListFormat::Binary, error)) {
    return Outcome::Failed;
  }
  // Logged only after the new file is written.
  if (replacing) device::logLine(path + " held no preferences dictionary; it was replaced by a new one");
  return Outcome::Stored;
}

}  // namespace

bool storeValue(std::string_view domain, std::string_view key, NSObject* value, std::string* error) {
  return store(domain, key, value, false, error) == Outcome::Stored;
}

std::optional<bool> storeValueUnlessSet(std::string_view domain, std::string_view key, NSObject* value,
                                        std::string* error) {
  // The `Failed` case falls out of the switch to give none; the failure message is already in
  // `error`.
  switch (store(domain, key, value, true, error)) {
    case Outcome::Stored:
      return true;
    case Outcome::AlreadySet:
      return false;
    case Outcome::Failed:
      break;
  }
  return std::nullopt;
}

}  // namespace preferences
