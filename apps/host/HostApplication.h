#pragma once
// The host application, Tessaly, as a process on the simulated device.
//
//   host::HostOptions options;                    // every class present
//   auto& app = host::HostApplication::launch(options);
//   auto viewer = app.openClip(url.get());        // a clip viewer on screen
//   app.setUserNames("u/someone"_ns.get());
//
// Launching sets the process's identity, starts UIKit, registers the host's
// classes and lets the device's loader open the libraries that the filters
// name for this process, as the device does when an application starts. One
// launch per process. Main thread only.
//
// A device runs one instance of the host: a launch first takes the device's
// host lock (kHostLockPath) and holds it for the life of the process; a
// second host process on the same device root waits until the first has
// ended.

#include "apps/host/HostClasses.h"
#include "platform/substrate/Loader.h"

#include "platform/device/FileLock.h"

#include <functional>
#include <optional>
#include <string>

namespace host {

inline constexpr const char* kExecutableName = "Tessaly";
inline constexpr const char* kHostLockPath = "/var/run/" KLIPO_HOST_BUNDLE_ID ".lock";

struct HostOptions {
  // Any of the hooked classes can be left out, as an older or newer host
  // version may lack them.
  bool clipViewerClass = true;
  bool sectionHeaderClass = true;
  bool authorLabelClass = true;
  // The identity the process runs under; none for a bare executable.
  std::optional<std::string> bundleIdentifier = KLIPO_HOST_BUNDLE_ID;
  // Runs once, before the launch waits, when another host process runs on
  // the device.
  std::function<void()> waitingForAnotherHost;
};

class HostApplication {
 public:
  static HostApplication& launch(const HostOptions& options);

  [[nodiscard]] const substrate::LoadSummary& loaded() const { return loaded_; }

  // Presents a new clip viewer for `mp4URL` from the root controller and
  // loads its view; none when the host has no clip viewer class.
  objc::Strong<RCGIFViewController> openClip(NSURL* mp4URL);
  // Sets `text` on both user-name labels, through their setters.
  void setUserNames(NSString* text);

  [[nodiscard]] const objc::Strong<UIViewController>& rootViewController() const { return root_; }
  [[nodiscard]] const objc::Strong<RCMeSectionHeader>& sectionHeader() const { return sectionHeader_; }
  [[nodiscard]] const objc::Strong<RCReplyAuthorLabel>& authorLabel() const { return authorLabel_; }

 private:
  explicit HostApplication(const HostOptions& options);

  HostOptions options_;
  device::FileLock hostLock_;
  objc::Strong<UIViewController> root_;
  objc::Strong<RCMeSectionHeader> sectionHeader_;
  objc::Strong<RCReplyAuthorLabel> authorLabel_;
  substrate::LoadSummary loaded_;
};

}  // namespace host
