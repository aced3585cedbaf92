#pragma once
// Dictionaries with string keys, as property lists hold them.
//
//   auto prefs = NSMutableDictionary::dictionaryWithContentsOfFile(path.get());
//   auto value = objc::send<objc::Strong<NSObject>(NSString*)>(prefs, "objectForKeyedSubscript:"_sel, key.get());

#include "platform/objc/Object.h"

#include <map>
#include <string>

class NSString;

class NSDictionary : public NSObject {
  OBJC_CLASS(NSDictionary);

  NSDictionary() = default;
  explicit NSDictionary(std::map<std::string, objc::Strong<NSObject>> entries) : entries_(std::move(entries)) {}

  // The dictionary held in a property-list file (XML or binary) at a device
  // path, or none when the file is missing, unreadable, not a property list,
  // or its root is not a dictionary.
  static objc::Strong<NSDictionary> dictionaryWithContentsOfFile(NSString* path);

  [[nodiscard]] unsigned long count() const { return entries_.size(); }
  objc::Strong<NSObject> objectForKey(NSString* key) const;
  objc::Strong<NSObject> objectForKeyedSubscript(NSString* key) const;
  [[nodiscard]] const std::map<std::string, objc::Strong<NSObject>>& entries() const { return entries_; }

 protected:
  std::map<std::string, objc::Strong<NSObject>> entries_;
};

class NSMutableDictionary : public NSDictionary {
  OBJC_CLASS(NSMutableDictionary);

  NSMutableDictionary() = default;
  explicit NSMutableDictionary(std::map<std::string, objc::Strong<NSObject>> entries)
      : NSDictionary(std::move(entries)) {}

  // As NSDictionary's, with a mutable dictionary at the root; the containers
  // inside stay immutable.
  static objc::Strong<NSMutableDictionary> dictionaryWithContentsOfFile(NSString* path);

  void setObjectForKey(NSObject* object, NSString* key);
  void removeObjectForKey(NSString* key);
};
