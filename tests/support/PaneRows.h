#pragma once
// The rows a settings pane shows, found as a user finds them on screen.
//
//   auto hide = test_support::switchRow(*pane, "hide");   // the switch kept under "hide"
//   pane->flipSwitch(hide.get());
//
// Thread safety: the main thread, as the pane.

#include "platform/preferences/PSListController.h"
#include "platform/preferences/PSSpecifier.h"

#include <functional>
#include <string_view>

namespace test_support {

// The first row, section by section, that `match` accepts; none when no row does.
[[nodiscard]] objc::Strong<PSSpecifier> rowWhere(const PSListController& pane,
                                                 const std::function<bool(const PSSpecifier&)>& match);
// The switch whose preference key is `key`.
[[nodiscard]] objc::Strong<PSSpecifier> switchRow(const PSListController& pane, std::string_view key);

}  // namespace test_support
