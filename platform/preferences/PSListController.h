#pragma once
// A settings pane: a view controller that shows a list of rows (PSSpecifier)
// in a table of which it is the delegate, and stores switch values in
// preferences domains.
//
//   class MyPane : public PSListController {   // registered with the runtime
//     objc::Strong<NSArray> specifiers();       // replaces the base's "specifiers"
//   };
//   pane->view();                               // loads the table
//   objc::send<void(bool)>(pane, "viewWillAppear:"_sel, true);   // asks for the rows
//   pane->sections();                           // what the pane shows
//   pane->flipSwitch(row);                      // a user's tap on a switch
//
// Rows:
//   1. The stored list `_specifiers` is absent until someone sets it; a
//      subclass reads and sets it directly. The base's own `specifiers`
//      answers it.
//   2. Whenever the framework needs the rows (in viewWillAppear:, after
//      addSpecifiersFromArray:animated: and reloadSpecifiers) it sends
//      `specifiers` to the controller through the runtime, so a subclass's
//      answer is what is shown; it shows a snapshot of that list.
//   3. Having shown the rows, it reloads the table and asks it for each
//      section's header view and height (the table asks its delegate, this
//      controller), as a table does when it lays out; the answers are kept
//      with the sections. Without a table (before the view has loaded) no
//      header is asked.
//   4. reloadSpecifiers drops the stored list first, so a controller that
//      builds its rows in `specifiers` builds them again.
//
// Switch values: each switch row names its set and get operations, normally
// the base's setPreferenceValue:specifier: and readPreferenceValue:, which
// keep the value under the row's `key` in the domain named by its `defaults`
// (see PreferenceDomain.h). A value that cannot be stored is reported with
// one system-log line naming the file and the reason, and kept in
// lastWriteError().
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/preferences/PSSpecifier.h"
#include "platform/preferences/Section.h"

#include "platform/foundation/NSArray.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

#include <optional>
#include <string>
#include <vector>

class PSListController : public UIViewController {
  OBJC_CLASS(PSListController);

  PSListController() = default;

  objc::Strong<NSObject> init();
  // Makes the table, with this controller as its delegate, the view.
  void loadView();
  void viewWillAppear(bool animated);
  // None until the view has loaded.
  objc::Strong<UITableView> table() const;

  objc::Strong<NSArray> specifiers();
  // Appends `specifiers`, in their order, to the stored list (made when
  // absent) and shows the rows again; the animation is cosmetic.
  void addSpecifiersFromArray(NSArray* specifiers, bool animated);
  void reloadSpecifiers();

  void setPreferenceValue(id value, PSSpecifier* specifier);
  objc::Strong<NSObject> readPreferenceValue(PSSpecifier* specifier);
  // Why the last value could not be stored; none after a value was stored.
  [[nodiscard]] const std::optional<std::string>& lastWriteError() const { return lastWriteError_; }

  // What the pane shows: the list it last got, and its sections.
  objc::Strong<NSArray> shownSpecifiers() const;
  [[nodiscard]] const std::vector<preferences::Section>& sections() const;
  // The table's header questions for one section, asked now; none and the
  // automatic height while there is no table.
  objc::Strong<UIView> headerViewForSection(long section);
  double headerHeightForSection(long section);

  // A user's actions on a shown row. Each gives false, doing nothing, when
  // the row is not of the right kind or has no target or operations.
  // Flipping reads the value through the row's getter and sends its setter
  // the opposite boolean and the row.
  bool flipSwitch(PSSpecifier* row);
  // Sends a button row's `action` to its target, with the row as the one
  // argument (none when the method takes none).
  bool tapRow(PSSpecifier* row);
  // The switch as shown: the getter's answer read as a boolean; none is off.
  bool switchValue(PSSpecifier* row);

  objc::Strong<NSMutableArray> _specifiers;

 private:
  void showSpecifiers();

  objc::Strong<UITableView> table_;
  objc::Strong<NSArray> shown_;
  std::vector<preferences::Section> sections_;
  std::optional<std::string> lastWriteError_;
};
