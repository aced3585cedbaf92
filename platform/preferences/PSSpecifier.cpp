/*
 * Registers PSSpecifier's class and instance methods and implements row creation and the property
 * list. Both factories end in preferenceSpecifierNamed, which retains the name and keeps the
 * target only weakly. Properties are key text paired with a strong value, searched in order.
 */
#include "platform/preferences/PSSpecifier.h"

#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"

#include <algorithm>

Class PSSpecifier::objcClass() {
  // setProperty is overloaded; the cast picks the id version for the runtime.
  static Class cls =
      objc::ClassBuilder<PSSpecifier, NSObject>("PSSpecifier")
          .classMethod<&PSSpecifier::groupSpecifierWithName>("groupSpecifierWithName:")
          .classMethod<&PSSpecifier::preferenceSpecifierNamed>(
              "preferenceSpecifierNamed:target:set:get:detail:cell:edit:")
          .method<static_cast<void (PSSpecifier::*)(id, NSString*)>(&PSSpecifier::setProperty)>("setProperty:forKey:")
          .method<&PSSpecifier::propertyForKey>("propertyForKey:")
          .method<&PSSpecifier::name>("name")
          .method<&PSSpecifier::target>("target")
          .method<&PSSpecifier::cellType>("cellType")
          .build();
  return cls;
}

objc::Strong<PSSpecifier> PSSpecifier::groupSpecifierWithName(NSString* name) {
  // A group row has no target, setter or getter, and Nil detail and edit classes.
  return preferenceSpecifierNamed(name, nullptr, nullptr, nullptr, Nil, PSGroupCell, Nil);
}

objc::Strong<PSSpecifier> PSSpecifier::preferenceSpecifierNamed(NSString* name, id target, SEL set, SEL get,
                                                                Class detail, long long cell, Class edit) {
  auto row = objc::make<PSSpecifier>();
  row->name_ = objc::retain(name);
  // Held weakly, so target() answers none once the target is gone; a nil target gives an empty
  // reference.
  row->target_ = reinterpret_cast<NSObject*>(target);
  row->setter_ = set;
  row->getter_ = get;
  row->detail_ = detail;
  row->cellType_ = cell;
  row->edit_ = edit;
  return row;
}

void PSSpecifier::setProperty(id value, NSString* key) {
  if (!key) return;
  // Keys compare by UTF-8 text, so distinct strings with equal text name one property; a null key
  // does nothing.
  auto it = std::find_if(properties_.begin(), properties_.end(), [&](const auto& p) { return p.first == key->utf8(); });
  if (!value) {
    if (it != properties_.end()) properties_.erase(it);
    return;
  }
  auto held = objc::retain(reinterpret_cast<NSObject*>(value));
  // An existing key is replaced where it stands; only new keys are appended.
  if (it != properties_.end()) {
    it->second = std::move(held);
  } else {
    properties_.emplace_back(key->utf8(), std::move(held));
  }
}

objc::Strong<NSObject> PSSpecifier::propertyForKey(NSString* key) const {
  if (!key) return nullptr;
  auto it = std::find_if(properties_.begin(), properties_.end(), [&](const auto& p) { return p.first == key->utf8(); });
  return it == properties_.end() ? nullptr : it->second;
}
