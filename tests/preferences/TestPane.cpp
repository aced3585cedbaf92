/*
 * Implements the test pane. It registers TestPane with the runtime as a PSListController subclass
 * whose selectors reach its C++ methods. The pane builds its rows once and caches them, and it
 * records each header question and request it receives. domainSwitch builds switch rows whose
 * value the base controller stores in the test domain. row() finds a built row by name for tests.
 */
#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

#include "tests/preferences/TestPane.h"

using namespace objc::literals;
using namespace foundation::literals;

namespace test_preferences {

Class TestPane::objcClass() {
  // Built in a function-local static, so the class is registered on the first call only; each
  // method entry binds a selector to a member so runtime sends reach the C++ code.
  static Class cls = objc::ClassBuilder<TestPane, PSListController>("PrefsTestPane")
                         .method<&TestPane::specifiers>("specifiers")
                         .method<&TestPane::tableViewViewForHeaderInSection>("tableView:viewForHeaderInSection:")
                         .method<&TestPane::tableViewHeightForHeaderInSection>("tableView:heightForHeaderInSection:")
                         .method<&TestPane::followed>("followed:")
                         .method<&TestPane::tapped>("tapped")
                         .method<&TestPane::ownValue>("ownValue:")
                         .method<&TestPane::setOwnValue>("setOwnValue:specifier:")
                         .build();
  return cls;
}

objc::Strong<PSSpecifier> domainSwitch(PSListController* target, const char* name, const char* key) {
  auto row = PSSpecifier::preferenceSpecifierNamed(NSString::from(name).get(), target->self(),
                                                   "setPreferenceValue:specifier:"_sel, "readPreferenceValue:"_sel, Nil,
                                                   PSSwitchCell, Nil);
  // "key" and "defaults" name the entry and the domain used by the base's setter and getter; a row
  // without "defaults" makes the store report a failure.
  row->setProperty(NSString::from(key).get(), "key"_ns.get());
  row->setProperty(NSString::from(kDomain).get(), "defaults"_ns.get());
  return row;
}

objc::Strong<NSArray> TestPane::specifiers() {
  // Counted on every call, cached or not, so tests can see how often the framework asks.
  ++specifierRequests;
  // The rows are built once; later calls return the same array, so rows found by row() are the
  // ones shown.
  if (_specifiers) return _specifiers;
  _specifiers = NSMutableArray::array();
  auto add = [&](const objc::Strong<PSSpecifier>& row) { _specifiers->addObject(row.get()); };

  auto saving = PSSpecifier::groupSpecifierWithName("Saving"_ns.get());
  saving->setProperty("Long-press a clip"_ns.get(), "footerText"_ns.get());
  saving->setProperty("1"_ns.get(), "footerAlignment"_ns.get());
  add(saving);
  add(domainSwitch(this, "Enable", "enable"));
  // This switch names the pane's own accessors, so its value lives in ownSwitchValue and not in a
  // domain file.
  add(PSSpecifier::preferenceSpecifierNamed("Own"_ns.get(), self(), "setOwnValue:specifier:"_sel, "ownValue:"_sel, Nil,
                                            PSSwitchCell, Nil));
  add(PSSpecifier::groupSpecifierWithName("Links"_ns.get()));
  auto follow =
      PSSpecifier::preferenceSpecifierNamed("Follow"_ns.get(), self(), nullptr, nullptr, Nil, PSButtonCell, Nil);
  // Buttons have no setter or getter; a tap sends action, which here takes the row, and for the
  // next button takes nothing.
  follow->action = "followed:"_sel;
  add(follow);
  auto plain =
      PSSpecifier::preferenceSpecifierNamed("Plain"_ns.get(), self(), nullptr, nullptr, Nil, PSButtonCell, Nil);
  plain->action = "tapped"_sel;
  add(plain);
  return _specifiers;
}

objc::Strong<UIView> TestPane::tableViewViewForHeaderInSection(UITableView* tableView, long long section) {
  headerViewRequests.push_back(section);
  // Only section 0 gets a header view, 50 points high and as wide as the table's frame; other
  // sections get null.
  if (section != 0) return nullptr;
  return objc::make<UIView>(CGRectMake(0, 0, tableView->frame().size.width, 50));
}

double TestPane::tableViewHeightForHeaderInSection(UITableView*, long long section) {
  headerHeightRequests.push_back(section);
  return section == 0 ? 50.0 : -1.0;
}

objc::Strong<NSObject> TestPane::ownValue(PSSpecifier*) { return ownSwitchValue; }

void TestPane::setOwnValue(id value, PSSpecifier*) {
  // Retains the incoming object so the stored value outlives the caller's reference.
  ownSwitchValue = objc::retain(reinterpret_cast<NSObject*>(value));
}

objc::Strong<PSSpecifier> TestPane::row(const std::string& name) const {
  // Null before specifiers() has run. Otherwise it returns the first row with a matching name,
  // skipping entries that are not specifiers or have no name.
  if (!_specifiers) return nullptr;
  for (const auto& item : _specifiers->items()) {
    auto* candidate = objc::as<PSSpecifier>(item->self());
    if (candidate && candidate->name() && candidate->name()->utf8() == name) return objc::retain(candidate);
  }
  return nullptr;
}

}  // namespace test_preferences
