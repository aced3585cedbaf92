/*
 * A view that holds one image, registered with the runtime as a UIView subclass with an image
 * property.
 */
#include "platform/uikit/UIImageView.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

Class UIImageView::objcClass() {
  static Class cls = objc::ClassBuilder<UIImageView, UIView>("UIImageView")
                         .method<&UIImageView::image>("image")
                         .method<&UIImageView::setImage>("setImage:")
                         .build();
  return cls;
}

UIImageView::UIImageView(UIImage* image)
    : UIView(image ? CGRect{CGPoint{}, image->size()} : CGRectZero), image_(objc::retain(image)) {
  device::checkMainThread();
}

objc::Strong<UIImage> UIImageView::image() const {
  device::checkMainThread();
  return image_;
}

void UIImageView::setImage(UIImage* image) {
  device::checkMainThread();
  image_ = objc::retain(image);
}
