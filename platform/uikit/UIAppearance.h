#pragma once
// Appearance proxies: colours that views of one class take when they are
// shown inside a container of another class.
//
//   Class labels = objc_getClass("UITableViewLabel");
//   auto proxy = objc::send<objc::Strong<NSObject>(Class)>(labels, "appearanceWhenContainedIn:"_sel, paneClass);
//   objc::send<void(UIColor*)>(proxy, "setColor:"_sel, UIColor::darkGrayColor().get());
//   uikit::appearanceValue(labels, paneClass, "color")   // dark grey
//
// Rules:
//   1. appearanceWhenContainedIn: is a class method of UIView, so every view
//      class answers it. It takes one container class (the platform's
//      nil-terminated list, with its one element); nil means anywhere.
//   2. There is one proxy (runtime class "_UIAppearance") per pair of view
//      class and container class: the same object at every call, kept for
//      the life of the process, and with it the colours it stores.
//   3. A proxy answers setColor: and setOnTintColor:, storing the colour
//      under the property name "color" or "onTintColor"; nil clears it.
//   4. Rules apply to subclasses of both classes. appearanceValue tries the
//      view class and then each of its superclasses; for each, the container
//      class, each of its superclasses, then anywhere. The first stored value
//      wins, so the most specific view class counts first.
//   5. A view takes a stored value only where it asks for one: UISwitch's
//      onTintColor and UITableViewLabel's color, when not set on the view
//      itself, inside the class of the controller that shows the view.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIColor.h"

#include "platform/objc/Object.h"

#include <map>
#include <string>
#include <string_view>

// The C++ name of the runtime class "_UIAppearance" (C++ reserves names
// that begin with an underscore and a capital).
class UIAppearance : public NSObject {
  OBJC_CLASS(UIAppearance);

  UIAppearance() = default;

  // The proxy for the pair, made on first use.
  static objc::Strong<UIAppearance> proxyFor(Class viewClass, Class containerClass);

  void setColor(UIColor* color);
  void setOnTintColor(UIColor* color);
  // The colour stored under `property`, or none.
  objc::Strong<UIColor> value(std::string_view property) const;

 private:
  void store(const char* property, UIColor* color);

  std::map<std::string, objc::Strong<UIColor>, std::less<>> values_;
};

namespace uikit {

// The value a view of `viewClass` takes inside a container of
// `containerClass` (Nil: inside none), by rule 4; none when no proxy has one.
objc::Strong<UIColor> appearanceValue(Class viewClass, Class containerClass, std::string_view property);

}  // namespace uikit
