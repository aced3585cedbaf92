/*
 * Splits a flat list of rows into sections: each `PSGroupCell` row starts a new `Section` carrying
 * its footer text and alignment, and every other row joins the latest section. `textProperty` and
 * `alignmentProperty` read the group row's properties, falling back to "" and 0 when a value is
 * absent or of another type.
 */
#include "platform/preferences/Section.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"

#include <cstdlib>

namespace preferences {

namespace {

std::string textProperty(const PSSpecifier& row, const char* key) {
  auto value = row.propertyForKey(NSString::from(key).get());
  // A value that is not text gives the empty string.
  auto* text = value ? objc::as<NSString>(value->self()) : nullptr;
  return text ? text->utf8() : std::string();
}

// The pane writes the alignment as the text "1"; a number means the same.
long alignmentProperty(const PSSpecifier& row) {
  auto value = row.propertyForKey(NSString::from("footerAlignment").get());
  if (!value) return 0;
  // `strtol` reads leading digits, so "1" gives 1 and non-numeric text gives 0.
  if (auto* text = objc::as<NSString>(value->self())) return std::strtol(text->UTF8String(), nullptr, 10);
  if (auto* number = objc::as<NSNumber>(value->self())) return static_cast<long>(number->longLongValue());
  return 0;
}

}  // namespace

std::vector<Section> sectionsOf(const NSArray* rows) {
  std::vector<Section> sections;
  if (!rows) return sections;
  for (const auto& item : rows->items()) {
    auto* row = objc::as<PSSpecifier>(item->self());
    if (!row) continue;
    if (row->cellType() == PSGroupCell) {
      Section& opened = sections.emplace_back();
      opened.group = objc::retain(row);
      opened.footerText = textProperty(*row, "footerText");
      opened.footerAlignment = alignmentProperty(*row);
    } else {
      // Rows before any group row get a section whose `group` stays none.
      if (sections.empty()) sections.emplace_back();
      sections.back().rows.push_back(objc::retain(row));
    }
  }
  return sections;
}

}  // namespace preferences
