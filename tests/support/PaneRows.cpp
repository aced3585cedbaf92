/*
 * Finds rows of a settings pane by scanning its sections in order and returning the first row a
 * predicate accepts; switchRow matches switch cells by their "key" property.
 */
#include "tests/support/PaneRows.h"

#include "platform/foundation/NSString.h"

namespace test_support {

objc::Strong<PSSpecifier> rowWhere(const PSListController& pane,
                                   const std::function<bool(const PSSpecifier&)>& match) {
  for (const auto& section : pane.sections()) {
    for (const auto& row : section.rows) {
      if (match(*row)) return row;
    }
  }
  // An empty handle, not a failure, when nothing matches.
  return nullptr;
}

objc::Strong<PSSpecifier> switchRow(const PSListController& pane, std::string_view key) {
  auto keyName = NSString::from("key");
  return rowWhere(pane, [&](const PSSpecifier& row) {
    auto* rowKey = objc::as<NSString>(row.propertyForKey(keyName.get()).objcId());
    return row.cellType() == PSSwitchCell && rowKey && rowKey->utf8() == key;
  });
}

}  // namespace test_support
