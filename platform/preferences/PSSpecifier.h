#pragma once
// One row of a settings pane: what it shows, where its value lives, and what
// a tap on it does.
//
//   auto group = PSSpecifier::groupSpecifierWithName("Saving"_ns.get());
//   group->setProperty("Long-press a clip"_ns.get(), "footerText"_ns.get());
//   auto row = PSSpecifier::preferenceSpecifierNamed(
//       "Enable GIF Saving"_ns.get(), controller->self(), "setPreferenceValue:specifier:"_sel,
//       "readPreferenceValue:"_sel, Nil, PSSwitchCell, Nil);
//   row->setProperty("enable"_ns.get(), "key"_ns.get());
//   button->action = "twitter:"_sel;   // the field that a tap sends to the target
//
// A row does not own its target (a controller usually owns its rows). The
// properties the framework reads: `footerText` and `footerAlignment` on a
// group row, `key`, `defaults` and `default` on a switch row.
// Rows are used on the main thread, as the framework uses them.

#include "platform/objc/Object.h"
#include "platform/objc/Send.h"

#include <string>
#include <utility>
#include <vector>

class NSString;

enum PSCellType : long long {
  PSGroupCell = 0,
  PSSwitchCell = 6,
  PSButtonCell = 13,
};

class PSSpecifier : public NSObject {
  OBJC_CLASS(PSSpecifier);

  PSSpecifier() = default;

  // A group row (PSGroupCell) with `name`, which may be none.
  static objc::Strong<PSSpecifier> groupSpecifierWithName(NSString* name);
  static objc::Strong<PSSpecifier> preferenceSpecifierNamed(NSString* name, id target, SEL set, SEL get, Class detail,
                                                            long long cell, Class edit);

  // Stores `value` under `key`, keeping the key's first place; none removes it.
  void setProperty(id value, NSString* key);
  void setProperty(const NSObject* value, NSString* key) { setProperty(objc::toId(value), key); }
  objc::Strong<NSObject> propertyForKey(NSString* key) const;
  // Keys and values in the order the keys were first set.
  [[nodiscard]] const std::vector<std::pair<std::string, objc::Strong<NSObject>>>& properties() const {
    return properties_;
  }

  objc::Strong<NSString> name() const { return name_; }
  // None once the target is gone.
  objc::Strong<NSObject> target() const { return target_.lock(); }
  [[nodiscard]] SEL setter() const { return setter_; }
  [[nodiscard]] SEL getter() const { return getter_; }
  [[nodiscard]] long long cellType() const { return cellType_; }
  [[nodiscard]] Class detailControllerClass() const { return detail_; }
  [[nodiscard]] Class editPaneClass() const { return edit_; }

  // Sent to the target when a button row is tapped; written directly.
  SEL action = nullptr;

 private:
  objc::Strong<NSString> name_;
  objc::Weak<NSObject> target_;
  SEL setter_ = nullptr;
  SEL getter_ = nullptr;
  long long cellType_ = PSGroupCell;
  Class detail_ = Nil;
  Class edit_ = Nil;
  std::vector<std::pair<std::string, objc::Strong<NSObject>>> properties_;
};
