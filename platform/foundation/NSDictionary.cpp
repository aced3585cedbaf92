#include "platform/foundation/NSDictionary.h"

#include "platform/foundation/NSString.h"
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

void NSMutableDictionary::setObjectForKey(NSObject* object, NSString* key) {
  if (!object || !key) objc::fatal("-[NSMutableDictionary setObject:forKey:]: object and key cannot be nil");
  entries_[key->utf8()] = objc::retain(object);
}

void NSMutableDictionary::removeObjectForKey(NSString* key) {
  if (key) entries_.erase(key->utf8());
}
