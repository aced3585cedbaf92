// A small settings bundle for the Settings application's tests. Its classes
// register as the bundle loads, and every call the Settings application or
// the framework makes on them is reported as a "pane" event.
//
//   SettingsTestPane      a pane that builds its rows 0.2 s after the first
//                         request, through a timer, and answers headers
//   SettingsRefusingPane  a pane whose init gives none
//   SettingsNotAPane      not a list controller

#include "platform/device/Events.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimer.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"
#include "platform/preferences/PSListController.h"
#include "platform/uikit/UITableView.h"

#include <string>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

// All events go under the "pane" kind, which the tests read back in call order with texts("pane").
void report(const std::string& what) { device::emit("pane", what); }

class SettingsTestPane : public PSListController {
  OBJC_CLASS(SettingsTestPane);

  SettingsTestPane() = default;

  // Reports before forwarding, so "init" is the first event; the superclass result is returned
  // unchanged, unlike the refusing pane.
  objc::Strong<NSObject> init() {
    report("init");
    return objc::sendSuper<objc::Strong<NSObject>()>(this, objcClass(), "init"_sel);
  }

  void loadView() {
    report("loadView");
    objc::sendSuper<void()>(this, objcClass(), "loadView"_sel);
  }

  void viewWillAppear(bool animated) {
    report(animated ? "viewWillAppear animated" : "viewWillAppear");
    objc::sendSuper<void(bool)>(this, objcClass(), "viewWillAppear:"_sel, animated);
  }

  // Each call is reported, including the framework's second request after rows are added.
  objc::Strong<NSArray> specifiers() {
    report("specifiers");
    // Only the first call finds _specifiers null; it sets an empty list, so later calls return it
    // and schedule nothing more.
    if (!_specifiers) {
      _specifiers = NSMutableArray::array();
      // false makes the timer fire once; its 0.2 s is the span the application test fast-forwards.
      NSTimer::scheduledTimerWithTimeInterval(0.2, self(), "setupRows"_sel, nullptr, false);
    }
    return _specifiers;
  }

  // Three specifiers make two sections: a group with "Test footer", the switch row under it, and a
  // second empty group.
  void setupRows() {
    report("setupRows");
    auto rows = NSMutableArray::array();
    auto group = PSSpecifier::groupSpecifierWithName(""_ns.get());
    group->setProperty("Test footer"_ns.get(), "footerText"_ns.get());
    rows->addObject(group.get());
    // The switch targets this pane and stores through PSListController's own set and read
    // preference selectors.
    auto toggle = PSSpecifier::preferenceSpecifierNamed("Toggle"_ns.get(), self(), "setPreferenceValue:specifier:"_sel,
                                                        "readPreferenceValue:"_sel, Nil, PSSwitchCell, Nil);
    // Key "toggle" in domain SettingsTestPrefs fixes which preference file and key the flip
    // writes.
    toggle->setProperty("toggle"_ns.get(), "key"_ns.get());
    toggle->setProperty("SettingsTestPrefs"_ns.get(), "defaults"_ns.get());
    rows->addObject(toggle.get());
    rows->addObject(PSSpecifier::groupSpecifierWithName(""_ns.get()).get());
    // Adding animated makes the framework show the rows and ask every section's header.
    addSpecifiersFromArray(rows.get(), true);
  }

  objc::Strong<UIView> header(UITableView*, long long section) {
    report("header view " + std::to_string(section));
    // Only section 0 gets a 320 by 50 view; other sections get none.
    return section == 0 ? objc::make<UIView>(CGRectMake(0, 0, 320, 50)) : nullptr;
  }

  double headerHeight(UITableView*, long long section) {
    report("header height " + std::to_string(section));
    // Other sections answer -1; the tests check only section 0's 50.
    return section == 0 ? 50.0 : -1.0;
  }
};

Class SettingsTestPane::objcClass() {
  // Built once through the function-local static; each method entry binds a member to the selector
  // the framework sends.
  static Class cls = objc::ClassBuilder<SettingsTestPane, PSListController>("SettingsTestPane")
                         .method<&SettingsTestPane::init>("init")
                         .method<&SettingsTestPane::loadView>("loadView")
                         .method<&SettingsTestPane::viewWillAppear>("viewWillAppear:")
                         .method<&SettingsTestPane::specifiers>("specifiers")
                         .method<&SettingsTestPane::setupRows>("setupRows")
                         .method<&SettingsTestPane::header>("tableView:viewForHeaderInSection:")
                         .method<&SettingsTestPane::headerHeight>("tableView:heightForHeaderInSection:")
                         .build();
  return cls;
}

class SettingsRefusingPane : public PSListController {
  OBJC_CLASS(SettingsRefusingPane);

  SettingsRefusingPane() = default;

  objc::Strong<NSObject> init() {
    report("refusing init");
    // Returns null without calling the superclass init, so openPane reports that init gave no
    // controller.
    return nullptr;
  }
};

Class SettingsRefusingPane::objcClass() {
  static Class cls = objc::ClassBuilder<SettingsRefusingPane, PSListController>("SettingsRefusingPane")
                         .method<&SettingsRefusingPane::init>("init")
                         .build();
  return cls;
}

// Derives from NSObject, so openPane's PSListController kind check rejects it.
class SettingsNotAPane : public NSObject {
  OBJC_CLASS(SettingsNotAPane);

  SettingsNotAPane() = default;
};

Class SettingsNotAPane::objcClass() {
  static Class cls = objc::ClassBuilder<SettingsNotAPane, NSObject>("SettingsNotAPane").build();
  return cls;
}

// The bundle's classes exist once it is loaded.
__attribute__((constructor)) void registerClasses() {
  // Calling each objcClass builds its static and registers the class, so lookups by name succeed
  // as soon as the library is loaded.
  SettingsTestPane::objcClass();
  SettingsRefusingPane::objcClass();
  SettingsNotAPane::objcClass();
}

}  // namespace
