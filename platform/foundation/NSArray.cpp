/*
 * Registers NSArray and NSMutableArray with the object runtime, binding each selector to its C++
 * member, and implements reading and changing their elements. Both keep elements in the shared
 * items_ vector of strong references, so the array keeps each element alive until it is removed or
 * the array goes away. An out-of-range read or a nil insertion stops the program through
 * objc::fatal instead of returning.
 */
#include "platform/foundation/NSArray.h"

#include "platform/objc/ClassBuilder.h"

Class NSArray::objcClass() {
  // Built only on the first call through a function-local static; every later call returns the
  // same class.
  static Class cls = objc::ClassBuilder<NSArray, NSObject>("NSArray")
                         .method<&NSArray::count>("count")
                         .method<&NSArray::objectAtIndex>("objectAtIndex:")
                         .method<&NSArray::firstObject>("firstObject")
                         .classMethod<&NSArray::array>("array")
                         .build();
  return cls;
}

objc::Strong<NSArray> NSArray::array() { return objc::make<NSArray>(); }

objc::Strong<NSObject> NSArray::objectAtIndex(unsigned long index) const {
  if (index >= items_.size()) {
    objc::fatal("-[NSArray objectAtIndex:]: index %lu beyond bounds [0 .. %zu]", index, items_.size());
  }
  return items_[index];
}

// An empty array gives nil here, where objectAtIndex: would stop the program.
objc::Strong<NSObject> NSArray::firstObject() const { return items_.empty() ? nullptr : items_.front(); }

Class NSMutableArray::objcClass() {
  static Class cls = objc::ClassBuilder<NSMutableArray, NSArray>("NSMutableArray")
                         .method<&NSMutableArray::addObject>("addObject:")
                         .method<&NSMutableArray::addObjectsFromArray>("addObjectsFromArray:")
                         .method<&NSMutableArray::removeAllObjects>("removeAllObjects")
                         .classMethod<&NSMutableArray::array>("array")
                         .build();
  return cls;
}

objc::Strong<NSMutableArray> NSMutableArray::array() { return objc::make<NSMutableArray>(); }

void NSMutableArray::addObject(NSObject* object) {
  if (!object) objc::fatal("-[NSMutableArray addObject:]: object cannot be nil");
  // objc::retain makes a strong reference from the raw pointer, so the array holds the object
  // itself.
  items_.push_back(objc::retain(object));
}

void NSMutableArray::addObjectsFromArray(NSArray* other) {
  // Copies the other array's strong references, so both arrays then share the same element
  // objects; a nil array adds nothing.
  if (other) items_.insert(items_.end(), other->items().begin(), other->items().end());
}

void NSMutableArray::removeAllObjects() { items_.clear(); }
