/*
 * Turns a hook library's property list into a Filter and decides whether that Filter admits the
 * running process. parseFilter parses raw bytes and passes the root node to filterOf, which reads
 * the optional "Filter" dictionary's three string lists and its "Mode". matches then gives each
 * list that is present one vote and combines the votes by Mode.
 */
#include "platform/substrate/Filter.h"

#include "platform/device/PropertyListFile.h"

#include <objc/runtime.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace substrate {

namespace {

// Reads `key` of `filter`, an array of strings, into `out`; an absent key
// leaves `out` as none.
bool readList(plist_t filter, const char* key, std::optional<std::vector<std::string>>& out, std::string& error) {
  plist_t list = plist_dict_get_item(filter, key);
  // An absent key returns true and leaves `out` untouched, so the list stays none and takes no
  // part in matching.
  if (!list) return true;
  if (plist_get_node_type(list) != PLIST_ARRAY) {
    error = std::string("Filter.") + key + " is not an array";
    return false;
  }
  std::vector<std::string> items;
  // A single non-string item fails the whole list and leaves `out` as it was.
  for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
    plist_t item = plist_array_get_item(list, i);
    if (plist_get_node_type(item) != PLIST_STRING) {
      error = std::string("Filter.") + key + " holds an item that is not a string";
      return false;
    }
    items.push_back(device::plistString(item));
  }
  out = std::move(items);
  return true;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::optional<Filter> parseFilter(std::string_view bytes, std::string& error) {
  auto root = device::parsePropertyList({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
  if (!root) return std::nullopt;
  return filterOf(root.get(), error);
}

std::optional<Filter> filterOf(void* root, std::string& error) {
  if (plist_get_node_type(root) != PLIST_DICT) {
    error = "not a property list with a dictionary at its root";
    return std::nullopt;
  }
  Filter filter;
  plist_t dict = plist_dict_get_item(root, "Filter");
  // With no Filter dictionary the result is a Filter with no lists, which matches every process.
  if (!dict) return filter;
  if (plist_get_node_type(dict) != PLIST_DICT) {
    error = "Filter is not a dictionary";
    return std::nullopt;
  }
  // The reads short-circuit, so the first list with a wrong type stops reading, and its message is
  // the one left in `error`.
  if (!readList(dict, "Bundles", filter.bundles, error) || !readList(dict, "Executables", filter.executables, error) ||
      !readList(dict, "Classes", filter.classes, error)) {
    return std::nullopt;
  }
  if (plist_t mode = plist_dict_get_item(dict, "Mode")) {
    if (plist_get_node_type(mode) != PLIST_STRING) {
      error = "Filter.Mode is not a string";
      return std::nullopt;
    }
    // Any Mode other than exactly "Any", a misspelling included, keeps the default in which every
    // list present must match.
    filter.any = device::plistString(mode) == "Any";
  }
  return filter;
}

bool matches(const Filter& filter, const device::ProcessIdentity& process) {
  // Example: Bundles and Classes are present and only Bundles matches, so lists is 2 and matched
  // is 1. The result is true in Any mode and false otherwise.
  int lists = 0;
  int matched = 0;
  auto tally = [&](bool match) {
    ++lists;
    if (match) ++matched;
  };
  // A process without a bundle identifier fails a Bundles list, and an empty list fails for every
  // process.
  if (filter.bundles) tally(process.bundleIdentifier && contains(*filter.bundles, *process.bundleIdentifier));
  if (filter.executables) tally(contains(*filter.executables, process.executableName));
  if (filter.classes) {
    // The Classes list matches when at least one listed name is a class the runtime knows at this
    // moment.
    tally(std::any_of(filter.classes->begin(), filter.classes->end(),
                      [](const std::string& name) { return objc_getClass(name.c_str()) != Nil; }));
  }
  // When no list is present, every process is admitted.
  if (lists == 0) return true;
  return filter.any ? matched > 0 : matched == lists;
}

}  // namespace substrate
