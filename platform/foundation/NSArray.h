/*
 * Declares two runtime classes over one vector of strong references: NSArray only reads it, and
 * NSMutableArray adds to it and clears it.
 */
#pragma once
// Ordered lists of objects. NSArray is fixed once made; NSMutableArray grows.

#include "platform/objc/Object.h"

#include <vector>

class NSArray : public NSObject {
  OBJC_CLASS(NSArray);

  NSArray() = default;
  explicit NSArray(std::vector<objc::Strong<NSObject>> items) : items_(std::move(items)) {}

  static objc::Strong<NSArray> array();

  [[nodiscard]] unsigned long count() const { return items_.size(); }
  objc::Strong<NSObject> objectAtIndex(unsigned long index) const;
  objc::Strong<NSObject> firstObject() const;
  [[nodiscard]] const std::vector<objc::Strong<NSObject>>& items() const { return items_; }

 protected:
  // Protected so that NSMutableArray's methods can change it.
  std::vector<objc::Strong<NSObject>> items_;
};

class NSMutableArray : public NSArray {
  OBJC_CLASS(NSMutableArray);

  NSMutableArray() = default;
  static objc::Strong<NSMutableArray> array();

  void addObject(NSObject* object);
  void addObjectsFromArray(NSArray* other);
  void removeAllObjects();
};
