/*
 * Registers NSDictionary and NSMutableDictionary and implements lookup, loading from a
 * property-list file, and changes to entries. Entries live in a std::map keyed by the UTF-8 bytes
 * of the key, so lookup compares text byte for byte rather than NSString objects, and two keys
 * with the same text name one entry. Values are strong references, held until they are replaced,
 * removed or the dictionary goes away.
 */
#include "platform/foundation/NSDictionary.h"

#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/objc/ClassBuilder.h"

Class NSDictionary::objcClass() {
  static Class cls = objc::ClassBuilder<NSDictionary, NSObject>("NSDictionary")
                         .method<&NSDictionary::count>("count")
                         .method<&NSDictionary::objectForKey>("objectForKey:")
                         .method<&NSDictionary::objectForKeyedSubscript>("objectForKeyedSubscript:")
                         .classMethod<&NSDictionary::dictionaryWithContentsOfFile>("dictionaryWithContentsOfFile:")
                         .build();
  return cls;
}

objc::Strong<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(NSString* path) {
  if (!path) return nullptr;
  // objc::cast is what yields nil when the file's root is a different class, such as an array.
  return objc::cast<NSDictionary>(foundation::readPropertyList(path->utf8()));
}

objc::Strong<NSObject> NSDictionary::objectForKey(NSString* key) const {
  if (!key) return nullptr;
  auto it = entries_.find(key->utf8());
  return it == entries_.end() ? nullptr : it->second;
}

objc::Strong<NSObject> NSDictionary::objectForKeyedSubscript(NSString* key) const { return objectForKey(key); }

Class NSMutableDictionary::objcClass() {
  static Class cls =
      objc::ClassBuilder<NSMutableDictionary, NSDictionary>("NSMutableDictionary")
          .method<&NSMutableDictionary::setObjectForKey>("setObject:forKey:")
          .method<&NSMutableDictionary::removeObjectForKey>("removeObjectForKey:")
          .classMethod<&NSMutableDictionary::dictionaryWithContentsOfFile>("dictionaryWithContentsOfFile:")
          .build();
  return cls;
}

objc::Strong<NSMutableDictionary> NSMutableDictionary::dictionaryWithContentsOfFile(NSString* path) {
  auto read = NSDictionary::dictionaryWithContentsOfFile(path);
  // Copies the map of the dictionary just read into a new mutable one; both maps refer to the same
  // value objects.
  return read ? objc::make<NSMutableDictionary>(read->entries()) : nullptr;
}

void NSMutableDictionary::setObjectForKey(NSObject* object, NSString* key) {
  if (!object || !key) objc::fatal("-[NSMutableDictionary setObject:forKey:]: object and key cannot be nil");
  // Assigning through operator[] replaces any value already stored under that key.
  entries_[key->utf8()] = objc::retain(object);
}

void NSMutableDictionary::removeObjectForKey(NSString* key) {
  // A nil key, or a key that is not present, changes nothing.
  if (key) entries_.erase(key->utf8());
}
