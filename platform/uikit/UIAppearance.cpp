/*
 * Keeps appearance proxies in a process-wide map keyed by view class and container class, with
 * each proxy storing colours by property name. proxyFor makes or returns the proxy for a pair, the
 * setters store or clear a colour, and appearanceValue walks both class chains to find the first
 * stored value.
 */
#include "platform/uikit/UIAppearance.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

#include <utility>

Class UIAppearance::objcClass() {
  // Only setColor: and setOnTintColor: are exposed as runtime messages; value is reachable from
  // C++ alone.
  static Class cls = objc::ClassBuilder<UIAppearance, NSObject>("_UIAppearance")
                         .method<&UIAppearance::setColor>("setColor:")
                         .method<&UIAppearance::setOnTintColor>("setOnTintColor:")
                         .build();
  return cls;
}

namespace {

using Proxies = std::map<std::pair<Class, Class>, objc::Strong<UIAppearance>>;

// Only the main thread touches it, so it needs no lock.
Proxies& proxies() {
  static Proxies all;
  return all;
}

}  // namespace

objc::Strong<UIAppearance> UIAppearance::proxyFor(Class viewClass, Class containerClass) {
  device::checkMainThread();
  // operator[] inserts an empty entry on first use, which is then filled, so each pair keeps a
  // single proxy from then on.
  auto& proxy = proxies()[{viewClass, containerClass}];
  if (!proxy) proxy = objc::make<UIAppearance>();
  return proxy;
}

void UIAppearance::setColor(UIColor* color) {
  device::checkMainThread();
  store("color", color);
}

void UIAppearance::setOnTintColor(UIColor* color) {
  device::checkMainThread();
  store("onTintColor", color);
}

void UIAppearance::store(const char* property, UIColor* color) {
  // A nil colour erases the entry rather than storing an empty value, so lookups fall through to
  // less specific proxies.
  if (color) {
    values_[property] = objc::retain(color);
  } else {
    values_.erase(property);
  }
}

objc::Strong<UIColor> UIAppearance::value(std::string_view property) const {
  device::checkMainThread();
  auto it = values_.find(property);
  return it == values_.end() ? nullptr : it->second;
}

namespace uikit {

objc::Strong<UIColor> appearanceValue(Class viewClass, Class containerClass, std::string_view property) {
  device::checkMainThread();
  const Proxies& all = proxies();
  // Example: for a subclass L of UITableViewLabel inside container P, the order is (L, P), then
  // (L, each superclass of P), then (L, Nil), then (UITableViewLabel, P) and so on.
  for (Class view = viewClass; view != Nil; view = class_getSuperclass(view)) {
    // The container's chain ends in Nil, the rules that apply anywhere.
    for (Class container = containerClass;; container = class_getSuperclass(container)) {
      auto it = all.find({view, container});
      if (it != all.end()) {
        // A proxy that lacks this property does not stop the search; only a stored colour does.
        if (auto color = it->second->value(property)) return color;
      }
      if (container == Nil) break;
    }
  }
  return nullptr;
}

}  // namespace uikit
