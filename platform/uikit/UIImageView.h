#pragma once
// A view that shows one image (or none).
//
//   auto logo = objc::make<UIImageView>(image.get());   // initWithImage:
//   logo->setContentMode(UIViewContentModeScaleAspectFit);
//   logo->setAlpha(0.2f);
//
// Made with an image, the view takes the image's size as its frame's, at the
// origin, as initWithImage: does; with none its frame is empty. The view
// holds its image.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

class UIImageView : public UIView {
  OBJC_CLASS(UIImageView);

  explicit UIImageView(UIImage* image);

  objc::Strong<UIImage> image() const;
  void setImage(UIImage* image);

 private:
  objc::Strong<UIImage> image_;
};
