/*
 * Acts as the Settings application of the simulated device. launch allows one instance per
 * process, and its constructor sets the process identity and starts UIKit and Social on the main
 * thread. openPane loads an entry's principal class through PreferenceBundle and checks that it
 * descends from PSListController. It then creates the controller with alloc and init, loads its
 * view and sends viewWillAppear:. The open pane and its label stay held until another pane opens
 * or closePane runs.
 */
#include "apps/settings/SettingsApplication.h"

#include "apps/settings/PreferenceBundle.h"
#include "platform/device/MainThread.h"
#include "platform/device/Process.h"
#include "platform/objc/Send.h"
#include "platform/social/Social.h"
#include "platform/uikit/UIApplication.h"

#include <memory>

using namespace objc::literals;

namespace settings {

namespace {

bool inherits(Class cls, Class ancestor) {
  // Starts at `cls` itself, so the ancestor class also passes.
  for (Class c = cls; c != Nil; c = class_getSuperclass(c)) {
    if (c == ancestor) return true;
  }
  return false;
}

}  // namespace

SettingsApplication& SettingsApplication::launch() {
  static std::unique_ptr<SettingsApplication> app;
  // The static instance is never replaced, so a second call stops the process rather than
  // launching over the running application.
  if (app)
    objc::fatal("the Settings application was launched twice in one process; each launch needs a process of its own");
  app.reset(new SettingsApplication());
  return *app;
}

SettingsApplication::SettingsApplication() {
  device::checkMainThread();
  device::setProcess({kBundleIdentifier, kExecutableName, kDataContainer});
  uikit::startApplication();
  social::startFramework();
}

objc::Strong<PSListController> SettingsApplication::openPane(std::string_view entryName, std::string& error) {
  device::checkMainThread();
  auto entry = readEntry(entryName, error);
  if (!entry) return nullptr;
  Class cls = loadPrincipalClass(entry->bundle, error);
  if (!cls) return nullptr;
  std::string className = class_getName(cls);
  if (!inherits(cls, PSListController::objcClass())) {
    error = "the principal class " + className + " is not a PSListController";
    return nullptr;
  }

  auto allocated = objc::send<objc::Strong<NSObject>()>(cls, "alloc"_sel);
  auto pane = objc::cast<PSListController>(objc::send<objc::Strong<NSObject>()>(allocated, "init"_sel));
  if (!pane) {
    error = "-[" + className + " init] gave no controller";
    return nullptr;
  }
  // Stored only after every check passes, so a failed open leaves the previous pane in place. The
  // view and viewWillAppear: calls below run with this pane already held.
  pane_ = pane;
  label_ = entry->label;
  // The returned view is dropped; asking for it makes the controller load its table before
  // viewWillAppear: asks for rows.
  objc::send<objc::Strong<UIView>()>(pane, "view"_sel);
  objc::send<void(bool)>(pane, "viewWillAppear:"_sel, true);
  return pane;
}

objc::Strong<PSListController> SettingsApplication::pane() const {
  device::checkMainThread();
  return pane_;
}

void SettingsApplication::closePane() {
  device::checkMainThread();
  pane_ = nullptr;
  label_.clear();
}

}  // namespace settings
