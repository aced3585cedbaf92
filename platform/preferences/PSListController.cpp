/*
 * Registers PSListController's runtime methods and implements them. Loading the view makes a
 * grouped table the view, with this controller as its delegate. viewWillAppear:,
 * addSpecifiersFromArray:animated: and reloadSpecifiers each end in showSpecifiers, which asks for
 * the rows by a runtime send of "specifiers", keeps a snapshot, and lays out sections with the
 * table's header answers. Switch and button rows act through their weakly held target, and the
 * preference setter and getter keep booleans under the row's key in its defaults domain. Each
 * method other than objcClass and showSpecifiers checks for the main thread first.
 */
#include "platform/preferences/PSListController.h"

#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/Action.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"
#include "platform/preferences/PreferenceDomain.h"
#include "platform/uikit/UIScreen.h"

using namespace objc::literals;

Class PSListController::objcClass() {
  // The function-local static builds the class once; each entry binds a selector to a member, so
  // runtime sends of those selectors reach these functions.
  static Class cls = objc::ClassBuilder<PSListController, UIViewController>("PSListController")
                         .method<&PSListController::init>("init")
                         .method<&PSListController::loadView>("loadView")
                         .method<&PSListController::viewWillAppear>("viewWillAppear:")
                         .method<&PSListController::table>("table")
                         .method<&PSListController::specifiers>("specifiers")
                         .method<&PSListController::addSpecifiersFromArray>("addSpecifiersFromArray:animated:")
                         .method<&PSListController::reloadSpecifiers>("reloadSpecifiers")
                         .method<&PSListController::setPreferenceValue>("setPreferenceValue:specifier:")
                         .method<&PSListController::readPreferenceValue>("readPreferenceValue:")
                         .build();
  return cls;
}

namespace {

// Reads a row property as UTF-8 text; a null row, an absent property or a value that is not an
// NSString all give an empty string, which callers treat as missing.
std::string textProperty(const PSSpecifier* row, const char* key) {
  auto value = row ? row->propertyForKey(NSString::from(key).get()) : nullptr;
  auto* text = value ? objc::as<NSString>(value->self()) : nullptr;
  return text ? text->utf8() : std::string();
}

// A value's boolean reading; none, and an object without one, read false.
bool booleanOf(id value) {
  // The responds check comes first because a send to a receiver without boolValue stops the
  // process; a nil value fails it and reads false.
  return objc::responds(value, "boolValue"_sel) && objc::send<bool()>(value, "boolValue"_sel);
}

}  // namespace

objc::Strong<NSObject> PSListController::init() {
  device::checkMainThread();
  // Answers this same object, with one more strong reference for the caller.
  return objc::retain<NSObject>(this);
}

void PSListController::loadView() {
  device::checkMainThread();
  // table_ holds the strong reference that table(), showSpecifiers and the header questions use.
  table_ = objc::make<UITableView>(UIScreen::mainScreen()->bounds(), UITableViewStyleGrouped);
  table_->setDelegate(self());
  setView(table_.get());
}

void PSListController::viewWillAppear(bool animated) {
  device::checkMainThread();
  // Looking above PSListController runs UIViewController's viewWillAppear: before the rows are
  // shown.
  objc::sendSuper<void(bool)>(this, objcClass(), "viewWillAppear:"_sel, animated);
  showSpecifiers();
}

objc::Strong<UITableView> PSListController::table() const {
  device::checkMainThread();
  return table_;
}

objc::Strong<NSArray> PSListController::specifiers() {
  device::checkMainThread();
  return _specifiers;
}

void PSListController::addSpecifiersFromArray(NSArray* specifiers, bool) {
  device::checkMainThread();
  // A copy first: the list handed in may be the stored one.
  auto added = specifiers ? specifiers->items() : std::vector<objc::Strong<NSObject>>();
  // An absent list is made here, so even a null or empty array leaves a stored, empty list and
  // shows the rows again.
  if (!_specifiers) _specifiers = NSMutableArray::array();
  for (const auto& row : added) _specifiers->addObject(row.get());
  showSpecifiers();
}

void PSListController::reloadSpecifiers() {
  device::checkMainThread();
  // With the list gone, a subclass's specifiers that builds rows when _specifiers is none builds
  // them again.
  _specifiers = nullptr;
  showSpecifiers();
}

void PSListController::showSpecifiers() {
  objc::Strong<PSListController> keep(this);  // the subclass's answer may let go of the last other reference
  // A send rather than a direct call, so a subclass's specifiers answers; a nil answer shows no
  // rows.
  auto rows = objc::send<objc::Strong<NSArray>()>(this, "specifiers"_sel);
  shown_ = objc::make<NSArray>(rows ? rows->items() : std::vector<objc::Strong<NSObject>>());
  auto laidOut = preferences::sectionsOf(shown_.get());
  // Before loadView there is no table, so the sections keep what sectionsOf gave them.
  if (table_) {
    // Reloading first, then asking each section's header view and height, follows the order a
    // table lays out in.
    table_->reloadData();
    for (std::size_t i = 0; i < laidOut.size(); ++i) {
      auto section = static_cast<long>(i);
      laidOut[i].headerView = table_->headerViewForSection(section);
      laidOut[i].headerHeight = table_->heightForHeaderInSection(section);
    }
  }
  // sections_ is replaced only here, so during the header questions it still holds the previous
  // layout.
  sections_ = std::move(laidOut);
}

void PSListController::setPreferenceValue(id value, PSSpecifier* specifier) {
  device::checkMainThread();
  std::string key = textProperty(specifier, "key");
  std::string domain = textProperty(specifier, "defaults");
  std::string error;
  if (key.empty() || domain.empty()) {
    error = "the row names no key and domain to store its value in";
  } else if (preferences::storeValue(domain, key, NSNumber::numberWithBool(booleanOf(value)).get(), &error)) {
    lastWriteError_.reset();
    return;
  }
  // Both failures, missing names and a failed store, log one line and keep the reason.
  device::logLine("Preferences: could not store \"" + key + "\": " + error);
  lastWriteError_ = std::move(error);
}

objc::Strong<NSObject> PSListController::readPreferenceValue(PSSpecifier* specifier) {
  device::checkMainThread();
  if (!specifier) return nullptr;
  std::string key = textProperty(specifier, "key");
  std::string domain = textProperty(specifier, "defaults");
  if (!key.empty() && !domain.empty()) {
    // A stored value wins; a missing key or domain skips the store and falls back to the row's
    // "default" property, which may be none.
    if (auto stored = preferences::storedValue(domain, key)) return stored;
  }
  return specifier->propertyForKey(NSString::from("default").get());
}

objc::Strong<NSArray> PSListController::shownSpecifiers() const {
  device::checkMainThread();
  return shown_;
}

const std::vector<preferences::Section>& PSListController::sections() const {
  device::checkMainThread();
  return sections_;
}

objc::Strong<UIView> PSListController::headerViewForSection(long section) {
  device::checkMainThread();
  return table_ ? table_->headerViewForSection(section) : nullptr;
}

double PSListController::headerHeightForSection(long section) {
  device::checkMainThread();
  return table_ ? table_->heightForHeaderInSection(section) : UITableViewAutomaticDimension;
}

bool PSListController::flipSwitch(PSSpecifier* row) {
  device::checkMainThread();
  // The getter is needed too, because the current state is read through it before the opposite is
  // sent.
  if (!row || row->cellType() != PSSwitchCell || !row->setter() || !row->getter()) return false;
  auto target = row->target();
  if (!target) return false;
  // If the getter answers an NSNumber of 1, on is true and the setter receives NSNumber false
  // together with the row.
  bool on = switchValue(row);
  auto value = NSNumber::numberWithBool(!on);
  // A selector held in a variable is looked up at every send; a setter whose signature differs
  // stops the process.
  objc::send<void(id, PSSpecifier*)>(target, row->setter(), value->self(), row);
  return true;
}

bool PSListController::tapRow(PSSpecifier* row) {
  device::checkMainThread();
  if (!row || row->cellType() != PSButtonCell || !row->action) return false;
  auto target = row->target();
  if (!target) return false;
  objc::sendAction(target.get(), row->action, row);
  return true;
}

bool PSListController::switchValue(PSSpecifier* row) {
  device::checkMainThread();
  if (!row || !row->getter()) return false;
  auto target = row->target();
  if (!target) return false;
  auto value = objc::send<objc::Strong<NSObject>(PSSpecifier*)>(target, row->getter(), row);
  return booleanOf(value.objcId());
}
