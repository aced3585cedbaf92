/*
 * Converts between libplist node trees and platform objects for reading and writing property-list
 * files. When reading, readPropertyListFile supplies a root node, and objectOf walks it
 * recursively, with dictionaryOf and arrayOf adding one to the depth per container. When writing,
 * nodeOf builds a node tree from the objects, libplist encodes it as binary or XML, and
 * writeFileAtomically stores the bytes. Each integer node is read and written as the 64-bit
 * pattern of a long long.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/device/DeviceRoot.h"
#include "platform/device/PropertyListFile.h"
#include "platform/device/PropertyListScan.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace foundation {

namespace {

using Node = device::PlistNode;
using device::kMaxPropertyListDepth;

// Frees the dictionary iterator and keys that libplist allocates with malloc and passes to the
// caller.
struct MallocFree {
  void operator()(void* p) const { std::free(p); }
};

// `depth`: how many arrays and dictionaries hold the node.
objc::Strong<NSObject> objectOf(plist_t node, std::size_t depth);

objc::Strong<NSObject> dictionaryOf(plist_t node, std::size_t depth) {
  std::map<std::string, objc::Strong<NSObject>> entries;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  std::unique_ptr<void, MallocFree> iterOwner(iter);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    // A null value marks the end of the iteration. The key is taken over before that check so the
    // last call's key is also freed.
    plist_dict_next_item(node, iter, &key, &value);
    std::unique_ptr<char, MallocFree> keyOwner(key);
    if (!value) break;
    auto object = objectOf(value, depth + 1);
    // One child that cannot be converted makes the whole dictionary none, not a partial one.
    if (!key || !object) return nullptr;
    // A repeated key keeps the later value.
    entries[key] = std::move(object);
  }
  return objc::make<NSDictionary>(std::move(entries));
}

objc::Strong<NSObject> arrayOf(plist_t node, std::size_t depth) {
  std::vector<objc::Strong<NSObject>> items;
  uint32_t size = plist_array_get_size(node);
  items.reserve(size);
  for (uint32_t i = 0; i < size; ++i) {
    auto object = objectOf(plist_array_get_item(node, i), depth + 1);
    if (!object) return nullptr;
    items.push_back(std::move(object));
  }
  return objc::make<NSArray>(std::move(items));
}

// None for a node that has no object form, or a container nested deeper
// than kMaxPropertyListDepth.
objc::Strong<NSObject> objectOf(plist_t node, std::size_t depth) {
  switch (plist_get_node_type(node)) {
    case PLIST_DICT:
      // The root is at depth 0, so containers at depths 0 through 511 convert. A container at
      // depth 512 would be the 513th level and yields none, which fails every container above it.
      return depth < kMaxPropertyListDepth ? dictionaryOf(node, depth) : nullptr;
    case PLIST_ARRAY:
      return depth < kMaxPropertyListDepth ? arrayOf(node, depth) : nullptr;
    case PLIST_STRING:
      return NSString::from(device::plistString(node));
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return NSNumber::numberWithBool(value != 0);
    }
    case PLIST_UINT: {
      // Negative integers are kept as their 64-bit two's complement.
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // Reinterpreting the bits means 2^64 − 1 reads back as −1. numberNode reverses this on
      // write.
      return NSNumber::numberWithLongLong(static_cast<long long>(value));
    }
    case PLIST_UID: {
      uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return NSNumber::numberWithLongLong(static_cast<long long>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return NSNumber::numberWithDouble(value);
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
      auto data = objc::make<NSData>(bytes ? std::span<const std::uint8_t>(begin, length) : std::span<const std::uint8_t>());
      // A length that differs from the source's means the copy was not made in full.
      return data->length() == length ? data : nullptr;  // memory ran out for the copy
    }
    case PLIST_DATE: {
      int32_t seconds = 0;
      int32_t micros = 0;
      plist_get_date_val(node, &seconds, &micros);
      // Whole seconds plus microseconds since 2001: 10 s and 500000 µs give 10.5.
      return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds + micros / 1e6);
    }
    default:
      return nullptr;
  }
}

Node nodeOf(NSObject* object, std::string& error);

Node dateNode(const NSDate& date, std::string& error) {
  // Splits the interval into floor seconds and rounded microseconds. −1.25 gives −2 s and 750000
  // µs, so micros is never negative.
  double seconds = std::floor(date.timeIntervalSinceReferenceDate());
  auto micros = static_cast<int32_t>(std::lround((date.timeIntervalSinceReferenceDate() - seconds) * 1e6));
  // Rounding can reach a full second: 5.9999996 gives 5 s and 1000000 µs, which is carried to 6 s
  // and 0 µs.
  if (micros == 1000000) {
    seconds += 1;
    micros = 0;
  }
  // Written as a negation so that NaN, which fails every comparison, is refused along with
  // out-of-range dates.
  if (!(seconds >= std::numeric_limits<int32_t>::min() && seconds <= std::numeric_limits<int32_t>::max())) {
    error = "a date too far from 2001 for a property list";
    return nullptr;
  }
  return Node(plist_new_date(static_cast<int32_t>(seconds), micros));
}

Node numberNode(const NSNumber& number) {
  const auto& value = number.value();
  if (const bool* b = std::get_if<bool>(&value)) return Node(plist_new_bool(*b ? 1 : 0));
  // Negative integers are stored as their two's-complement bit pattern in an unsigned node.
  if (const long long* n = std::get_if<long long>(&value)) return Node(plist_new_uint(static_cast<uint64_t>(*n)));
  return Node(plist_new_real(std::get<double>(value)));
}

// None, with a message, for an object that has no property-list form.
Node nodeOf(NSObject* object, std::string& error) {
  if (!object) {
    error = "a property list cannot hold nil";
    return nullptr;
  }
  id self = object->self();
  // Types are tried in order. An object matching none of them falls through to the error at the
  // end.
  if (auto* text = objc::as<NSString>(self)) return Node(plist_new_string(text->UTF8String()));
  if (auto* number = objc::as<NSNumber>(self)) return numberNode(*number);
  if (auto* data = objc::as<NSData>(self)) {
    return Node(plist_new_data(reinterpret_cast<const char*>(data->bytes().data()), data->length()));
  }
  if (auto* date = objc::as<NSDate>(self)) return dateNode(*date, error);
  if (auto* dictionary = objc::as<NSDictionary>(self)) {
    Node node(plist_new_dict());
    for (const auto& [key, value] : dictionary->entries()) {
      // The first child with no property-list form fails the whole tree. error already holds that
      // child's message.
      Node item = nodeOf(value.get(), error);
      if (!item) return nullptr;
      // release hands the child node to the container, which holds it from then on.
      plist_dict_set_item(node.get(), key.c_str(), item.release());
    }
    return node;
  }
  if (auto* array = objc::as<NSArray>(self)) {
    Node node(plist_new_array());
    for (const auto& value : array->items()) {
      Node item = nodeOf(value.get(), error);
      if (!item) return nullptr;
      plist_array_append_item(node.get(), item.release());
    }
    return node;
  }
  error = std::string("a ") + object->className() + " cannot be stored in a property list";
  return nullptr;
}

}  // namespace

objc::Strong<NSObject> readPropertyList(std::string_view devicePath, int* readError) {
  auto file = device::readPropertyListFile(device::resolve(devicePath));
  // readError is passed on even when no root comes back, so a caller can tell a missing file from
  // an unreadable one.
  if (readError) *readError = file.readError;
  return file.root ? objectOf(file.root.get(), 0) : nullptr;
}

bool writePropertyList(NSObject* root, std::string_view devicePath, PropertyListFormat format, std::string* error) {
  std::string message;
  Node node = nodeOf(root, message);
  if (!node) {
    // The message is prefixed with the device path, for example "/x.plist: a property list cannot
    // hold nil".
    if (error) *error = std::string(devicePath) + ": " + message;
    return false;
  }
  char* raw = nullptr;
  uint32_t length = 0;
  bool binary = format == PropertyListFormat::Binary;
  if (binary) {
    plist_to_bin(node.get(), &raw, &length);
  } else {
    plist_to_xml(node.get(), &raw, &length);
  }
  // Each buffer is freed with the function that matches its encoder.
  std::unique_ptr<char, void (*)(char*)> encoded(raw, binary ? &plist_to_bin_free : &plist_to_xml_free);
  if (!encoded) {
    if (error) *error = std::string(devicePath) + ": the property list could not be encoded";
    return false;
  }
  // The encoded buffer stays owned here until the atomic write has copied it.
  return writeFileAtomically(devicePath, {reinterpret_cast<const std::uint8_t*>(encoded.get()), length}, error);
}

}  // namespace foundation
