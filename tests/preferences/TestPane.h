#pragma once
// A settings pane of the kind a settings bundle defines: it builds its rows
// in its own `specifiers` (a group with a centred footer, a switch kept in the
// "TestPrefs" domain, a switch kept by the pane itself, a group without a
// footer, two buttons), answers the table's header questions, and records
// what the framework asks of it.

#include "platform/preferences/PSListController.h"

#include "platform/uikit/UITableView.h"

#include <string>
#include <vector>

namespace test_preferences {

inline constexpr const char* kDomain = "TestPrefs";
inline constexpr const char* kDomainPath = "/var/mobile/Library/Preferences/TestPrefs.plist";

class TestPane : public PSListController {
  OBJC_CLASS(TestPane);

  TestPane() = default;

  objc::Strong<NSArray> specifiers();
  objc::Strong<UIView> tableViewViewForHeaderInSection(UITableView* tableView, long long section);
  double tableViewHeightForHeaderInSection(UITableView* tableView, long long section);
  // Button actions: one takes the row, one takes nothing.
  void followed(PSSpecifier* row) { followedRows.emplace_back(row); }
  void tapped() { ++taps; }
  // The operations of the switch that the pane keeps itself.
  objc::Strong<NSObject> ownValue(PSSpecifier* row);
  void setOwnValue(id value, PSSpecifier* row);

  // The rows that `specifiers` built, by name.
  objc::Strong<PSSpecifier> row(const std::string& name) const;

  int specifierRequests = 0;
  std::vector<long long> headerViewRequests;
  std::vector<long long> headerHeightRequests;
  std::vector<objc::Strong<PSSpecifier>> followedRows;
  int taps = 0;
  objc::Strong<NSObject> ownSwitchValue;
};

// A switch row kept by the base's own operations in the test domain.
objc::Strong<PSSpecifier> domainSwitch(PSListController* target, const char* name, const char* key);

}  // namespace test_preferences
