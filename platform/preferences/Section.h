#pragma once
// The sections a list of rows makes: each group row (PSGroupCell) opens one,
// which runs to the next group row; the group row's `footerText` stands under
// it, aligned by its `footerAlignment` (a text or a number; 1 centres it).
//
//   auto sections = preferences::sectionsOf(rows.get());
//   sections[1].rows.size();    // the rows between the second group row and the third
//
// Rows before the first group row form a section of their own with no group
// row. Objects in the list that are not rows are skipped.

#include "platform/preferences/PSSpecifier.h"
#include "platform/uikit/UIView.h"

#include <string>
#include <vector>

class NSArray;

namespace preferences {

inline constexpr long kFooterCentered = 1;

struct Section {
  objc::Strong<PSSpecifier> group;  // none for rows before the first group row
  std::vector<objc::Strong<PSSpecifier>> rows;
  std::string footerText;  // empty when the group row has none
  long footerAlignment = 0;
  // The table's answers to its header questions when it last laid the
  // section out; none and -1 (the automatic height) before it has.
  objc::Strong<UIView> headerView;
  double headerHeight = -1.0;

  [[nodiscard]] bool footerCentered() const { return footerAlignment == kFooterCentered; }
};

[[nodiscard]] std::vector<Section> sectionsOf(const NSArray* rows);

}  // namespace preferences
