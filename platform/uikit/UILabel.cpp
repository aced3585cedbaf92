/*
 * Registers the label's text accessors with the runtime and keeps the text as a retained string;
 * setText: with null clears it.
 */
#include "platform/uikit/UILabel.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

Class UILabel::objcClass() {
  static Class cls = objc::ClassBuilder<UILabel, UIView>("UILabel")
                         .method<&UILabel::text>("text")
                         .method<&UILabel::setText>("setText:")
                         .build();
  return cls;
}

objc::Strong<NSString> UILabel::text() const {
  device::checkMainThread();
  return text_;
}

void UILabel::setText(NSString* text) {
  device::checkMainThread();
  text_ = objc::retain(text);
}
