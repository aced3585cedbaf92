/*
 * Brings the host application up once per process on the simulated device and drives it
 * afterwards. launch builds the single instance. Its constructor takes the host lock, checks that
 * the host is installed, sets the process identity and starts UIKit. It then registers the
 * optional host classes, installs a root controller and loads the libraries last. openClip and
 * setUserNames then act on that instance from the main thread.
 */
#include "apps/host/HostApplication.h"

#include "platform/device/Conditions.h"
#include "platform/device/MainThread.h"
#include "platform/device/Process.h"
#include "platform/objc/Send.h"
#include "platform/uikit/UIApplication.h"

#include <memory>

using namespace objc::literals;

namespace host {

HostApplication& HostApplication::launch(const HostOptions& options) {
  // A function-local static, so the instance, its hostLock_ and every object it holds stay alive
  // until static destruction at process exit.
  static std::unique_ptr<HostApplication> app;
  if (app) objc::fatal("the host application was launched twice in one process; each launch needs a process of its own");
  app.reset(new HostApplication(options));
  return *app;
}

HostApplication::HostApplication(const HostOptions& options) : options_(options) {
  device::checkMainThread();
  std::string error;
  // Taken before any other set-up, so a second host on the same root stops here until the lock is
  // free; an empty lock means failure with the reason in error.
  hostLock_ = device::FileLock::acquire(kHostLockPath, error, options.waitingForAnotherHost);
  if (!hostLock_) objc::fatal("the host application cannot start: %s", error.c_str());
  const device::InstalledApp* installed = device::conditions().app(KLIPO_HOST_BUNDLE_ID);
  if (!installed) objc::fatal("the host application %s is not installed on this device", KLIPO_HOST_BUNDLE_ID);
  device::setProcess({options.bundleIdentifier, kExecutableName, installed->dataContainer});
  uikit::startApplication();

  // The host's classes exist before any plug-in is loaded, as the main
  // executable's classes do at launch.
  if (options.clipViewerClass) RCGIFViewController::objcClass();
  if (options.sectionHeaderClass) sectionHeader_ = objc::make<RCMeSectionHeader>();
  if (options.authorLabelClass) authorLabel_ = objc::make<RCReplyAuthorLabel>();
  root_ = objc::make<UIViewController>();
  UIApplication::sharedApplication()->keyWindow()->setRootViewController(root_.get());

  // Comes last, so the loaded libraries find the host's classes registered and a window with its
  // root controller already in place.
  loaded_ = substrate::loadLibraries();
}

objc::Strong<RCGIFViewController> HostApplication::openClip(NSURL* mp4URL) {
  device::checkMainThread();
  if (!options_.clipViewerClass) return nullptr;
  // Only one viewer is shown at a time: any earlier presented controller is dismissed without
  // animation before the new one goes up.
  if (root_->presentedViewController()) {
    objc::send<void(bool, objc::Block<void()>)>(root_, "dismissViewControllerAnimated:completion:"_sel, false,
                                                nullptr);
  }
  auto viewer = objc::make<RCGIFViewController>(objc::retain(mp4URL));
  objc::send<void(UIViewController*, bool, objc::Block<void()>)>(
      root_, "presentViewController:animated:completion:"_sel, viewer.get(), false, nullptr);
  // Asking for the view forces it to load, so viewDidLoad has already run when the caller gets the
  // viewer.
  objc::send<objc::Strong<UIView>()>(viewer, "view"_sel);
  return viewer;
}

void HostApplication::setUserNames(NSString* text) {
  device::checkMainThread();
  objc::send<void(NSString*)>(sectionHeader_, "setLabelText:"_sel, text);
  objc::send<void(NSString*)>(authorLabel_, "setText:"_sel, text);
}

}  // namespace host
