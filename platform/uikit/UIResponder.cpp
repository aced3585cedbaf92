/*
 * Registers UIResponder with the runtime with no methods of its own, as the base for views, view
 * controllers and the application.
 */
#include "platform/uikit/UIResponder.h"

#include "platform/objc/ClassBuilder.h"

Class UIResponder::objcClass() {
  static Class cls = objc::ClassBuilder<UIResponder, NSObject>("UIResponder").build();
  return cls;
}
