#pragma once
// The settings pane: the settings bundle's root list controller. The
// Settings application creates it by name when the user opens the add-on's
// entry; the Preferences framework, UIKit and a one-shot timer call its
// operations, always on the main thread.

#include "platform/objc/Object.h"
#include "platform/preferences/PSListController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIView.h"

// While set, section 0 of the pane has the advertising banner as its header.
extern "C" __attribute__((visibility("default"))) unsigned char AdHeader;

class TQLRootListController : public PSListController {
  OBJC_CLASS(TQLRootListController);

  TQLRootListController() = default;

  objc::Strong<NSObject> init();
  void viewWillAppear(bool animated);
  objc::Strong<NSArray> specifiers();
  void setupPrefs();
  void twitter(id sender);
  void share(id sender);
  objc::Strong<UIView> tableViewViewForHeaderInSection(UITableView* tableView, long long section);
  double tableViewHeightForHeaderInSection(UITableView* tableView, long long section);
  void runSpinAnimationOnView(UIView* view, double duration, double rotations, float repeat);
};
