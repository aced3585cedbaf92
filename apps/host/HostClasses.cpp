/*
 * Registers the host's three Objective-C classes under their own names and selectors, each built
 * on the first objcClass call. It also supplies the host's own bodies for the clip viewer's
 * viewDidLoad and the section header's label setter.
 */
#include "apps/host/HostClasses.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

using namespace objc::literals;

Class RCGIFViewController::objcClass() {
  // Cached in a function-local static, so the class is built once and every later call returns the
  // same Class.
  static Class cls = objc::ClassBuilder<RCGIFViewController, UIViewController>("RCGIFViewController")
                         .method<&RCGIFViewController::viewDidLoad>("viewDidLoad")
                         .method<&RCGIFViewController::mp4URL>("mp4URL")
                         .build();
  return cls;
}

void RCGIFViewController::viewDidLoad() {
  ++ownLoads_;
  // Counts the recognizers on the view as they stand during this call, so any attached afterwards
  // are not included.
  recognizersAtOwnLoad_ = view()->gestureRecognizers().size();
}

Class RCMeSectionHeader::objcClass() {
  static Class cls = objc::ClassBuilder<RCMeSectionHeader, UIView>("RCMeSectionHeader")
                         .method<&RCMeSectionHeader::setLabelText>("setLabelText:")
                         .build();
  return cls;
}

RCMeSectionHeader::RCMeSectionHeader() : label_(objc::make<UILabel>()) {}

void RCMeSectionHeader::setLabelText(NSString* text) {
  objc::send<void(NSString*)>(label_, "setText:"_sel, text);
}

Class RCReplyAuthorLabel::objcClass() {
  static Class cls = objc::ClassBuilder<RCReplyAuthorLabel, UILabel>("RCReplyAuthorLabel").build();
  return cls;
}
