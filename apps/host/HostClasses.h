#pragma once
// The host application's own classes, as far as the hook library reaches
// them: the full-screen clip viewer and the two labels that show user names.

#include "platform/foundation/NSURL.h"
#include "platform/objc/Object.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

// The full-screen clip viewer.
class RCGIFViewController : public UIViewController {
  OBJC_CLASS(RCGIFViewController);

  explicit RCGIFViewController(objc::Strong<NSURL> mp4URL) : mp4URL_(std::move(mp4URL)) {}

  objc::Strong<NSURL> mp4URL() const { return mp4URL_; }
  // The host's own set-up once the view has loaded.
  void viewDidLoad();

  // What the host's own viewDidLoad saw, for those who check the order of
  // set-up: how often it ran, and how many recognizers the view had then.
  [[nodiscard]] int ownLoads() const { return ownLoads_; }
  [[nodiscard]] std::size_t recognizersAtOwnLoad() const { return recognizersAtOwnLoad_; }

 private:
  objc::Strong<NSURL> mp4URL_;
  int ownLoads_ = 0;
  std::size_t recognizersAtOwnLoad_ = 0;
};

// The header of the user's own section; its label shows the user's name.
class RCMeSectionHeader : public UIView {
  OBJC_CLASS(RCMeSectionHeader);

  RCMeSectionHeader();
  void setLabelText(NSString* text);
  [[nodiscard]] const objc::Strong<UILabel>& label() const { return label_; }

 private:
  objc::Strong<UILabel> label_;
};

// The author's name above a reply. It shows text through UILabel's own
// setText:, which it inherits.
class RCReplyAuthorLabel : public UILabel {
  OBJC_CLASS(RCReplyAuthorLabel);
  RCReplyAuthorLabel() = default;
};
