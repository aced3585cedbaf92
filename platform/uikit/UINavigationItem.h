#pragma once
// What a navigation bar shows for one view controller: a title and a right
// button.
//
//   auto item = controller->navigationItem();     // the same object at every call
//   if (!item->rightBarButtonItem()) item->setRightBarButtonItem(share.get());
//
// The item holds its right button (and so the button's image); setting one
// replaces the one before. Its title follows the controller's title.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIBarButtonItem.h"

#include "platform/foundation/NSString.h"
#include "platform/objc/Object.h"

class UINavigationItem : public NSObject {
  OBJC_CLASS(UINavigationItem);

  UINavigationItem() = default;
  // initWithTitle:
  explicit UINavigationItem(objc::Strong<NSString> title) : title_(std::move(title)) {}

  objc::Strong<NSString> title() const;
  void setTitle(NSString* title);
  objc::Strong<UIBarButtonItem> rightBarButtonItem() const;
  void setRightBarButtonItem(UIBarButtonItem* item);

 private:
  objc::Strong<NSString> title_;
  objc::Strong<UIBarButtonItem> rightBarButtonItem_;
};
