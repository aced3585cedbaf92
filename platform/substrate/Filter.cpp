#include "platform/substrate/Filter.h"

#include "platform/foundation/PropertyListScan.h"

#include <objc/runtime.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace substrate {

namespace {

using PlistPtr = std::unique_ptr<void, decltype(&plist_free)>;

std::string stringOf(plist_t node) {
  char* value = nullptr;
  plist_get_string_val(node, &value);
  std::string text = value ? value : "";
  std::free(value);
  return text;
}

// Reads `key` of `filter`, an array of strings, into `out`; an absent key
// leaves `out` as none.
bool readList(plist_t filter, const char* key, std::optional<std::vector<std::string>>& out, std::string& error) {
  plist_t list = plist_dict_get_item(filter, key);
  if (!list) return true;
  if (plist_get_node_type(list) != PLIST_ARRAY) {
    error = std::string("Filter.") + key + " is not an array";
    return false;
  }
  std::vector<std::string> items;
  for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
    plist_t item = plist_array_get_item(list, i);
    if (plist_get_node_type(item) != PLIST_STRING) {
      error = std::string("Filter.") + key + " holds an item that is not a string";
      return false;
    }
    items.push_back(stringOf(item));
  }
  out = std::move(items);
  return true;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::optional<Filter> parseFilter(std::string_view bytes, std::string& error) {
  if (const char* hazard = foundation::libplistHazard(
          {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})) {
    error = hazard;
    return std::nullopt;
  }
  plist_t root = nullptr;
  if (!bytes.empty()) plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  PlistPtr owner(root, &plist_free);
  if (!root || plist_get_node_type(root) != PLIST_DICT) {
    error = "not a property list with a dictionary at its root";
    return std::nullopt;
  }
  Filter filter;
  plist_t dict = plist_dict_get_item(root, "Filter");
  if (!dict) return filter;
  if (plist_get_node_type(dict) != PLIST_DICT) {
    error = "Filter is not a dictionary";
    return std::nullopt;
  }
  if (!readList(dict, "Bundles", filter.bundles, error) || !readList(dict, "Executables", filter.executables, error) ||
      !readList(dict, "Classes", filter.classes, error)) {
    return std::nullopt;
  }
  if (plist_t mode = plist_dict_get_item(dict, "Mode")) {
    if (plist_get_node_type(mode) != PLIST_STRING) {
      error = "Filter.Mode is not a string";
      return std::nullopt;
    }
    filter.any = stringOf(mode) == "Any";
  }
  return filter;
}

bool matches(const Filter& filter, const device::ProcessIdentity& process) {
  int lists = 0;
  int matched = 0;
  auto tally = [&](bool match) {
    ++lists;
    if (match) ++matched;
  };
  if (filter.bundles) tally(process.bundleIdentifier && contains(*filter.bundles, *process.bundleIdentifier));
  if (filter.executables) tally(contains(*filter.executables, process.executableName));
  if (filter.classes) {
    tally(std::any_of(filter.classes->begin(), filter.classes->end(),
                      [](const std::string& name) { return objc_getClass(name.c_str()) != Nil; }));
  }
  if (lists == 0) return true;
  return filter.any ? matched > 0 : matched == lists;
}

}  // namespace substrate
