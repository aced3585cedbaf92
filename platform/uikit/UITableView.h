#pragma once
// A table of rows. The rows, sections and footers belong to whoever shows the
// table (the Preferences framework); the table keeps a background view and a
// delegate, and asks the delegate about section headers.
//
//   auto table = objc::make<UITableView>(UIScreen::mainScreen()->bounds(), UITableViewStyleGrouped);
//   table->setDelegate(controller->self());
//   table->setBackgroundView(logo.get());          // held; replaces the one before
//   auto header = table->headerViewForSection(0);  // [delegate tableView:table viewForHeaderInSection:0]
//
// Delegate questions go through the runtime, with the section as a signed
// 64-bit integer ("q"):
//   - headerViewForSection: tableView:viewForHeaderInSection: ("@@:@q"), or
//     none when the delegate does not answer it;
//   - heightForHeaderInSection: tableView:heightForHeaderInSection: ("d@:@q"),
//     or UITableViewAutomaticDimension (-1.0) when it does not.
// The delegate is not owned and reads as none once it has gone.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIView.h"

#include "platform/objc/Object.h"

#include <objc/runtime.h>

enum UITableViewStyle : long {
  UITableViewStylePlain = 0,
  UITableViewStyleGrouped = 1,
};

inline constexpr double UITableViewAutomaticDimension = -1.0;

class UITableView : public UIView {
  OBJC_CLASS(UITableView);

  UITableView() = default;
  // initWithFrame:style:
  UITableView(CGRect frame, long style) : UIView(frame), style_(style) {}

  long style() const;
  objc::Strong<UIView> backgroundView() const;
  void setBackgroundView(UIView* view);
  objc::Strong<NSObject> delegate() const;
  void setDelegate(id delegate);

  objc::Strong<UIView> headerViewForSection(long section);
  double heightForHeaderInSection(long section);

  void reloadData();
  // How many times reloadData has run.
  [[nodiscard]] long reloadCount() const;

 private:
  long style_ = UITableViewStylePlain;
  objc::Strong<UIView> backgroundView_;
  objc::Weak<NSObject> delegate_;
  long reloads_ = 0;
};
