// `save`: the main job, as a user does it on the device. Launch the host with
// the hook library, open a clip viewer, long-press, pick "Save GIF", and wait
// until the save has ended one way or the other.
#include "apps/host/HostApplication.h"
#include "apps/klipo/Commands.h"
#include "platform/assetslibrary/ImportThreads.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/Events.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/device/RunLoop.h"
#include "platform/preferences/PreferenceDomain.h"
#include "platform/uikit/UIAlertController.h"
#include "hook/ReadPreference.h"
#include "shared/PreferenceNames.h"
#include "apps/loopback/LoopbackHttpServer.h"

#include <cstdio>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace klipo {

namespace {

// The save action is offered only while "enable" reads true, by the hook
// library's own reading rule. A device whose preferences never set it gets
// it switched on, as a user would in Settings; where the user switched it
// off, it stays off and the save does not start.
bool saveActionOn() {
  if (hook::readPreference(shared::kEnableKey)) return true;
  std::string error;
  auto stored = preferences::storeValueUnlessSet(shared::kPreferencesDomain, shared::kEnableKey,
                                                 NSNumber::numberWithBool(true).get(), &error);
  if (!stored) {
    std::fprintf(stderr, "klipo: cannot switch the save action on: %s\n", error.c_str());
    return false;
  }
  if (*stored) {
    device::emit("settings", "enable on");
    return true;
  }
  // Set already: by the user, or on just now by another command.
  if (hook::readPreference(shared::kEnableKey)) return true;
  std::fprintf(stderr,
               "klipo: the save action is switched off on this device; switch it on with "
               "\"klipo settings --flip enable\"\n");
  return false;
}

// Runs the main loop until no animation is under way.
bool settle(device::RunLoop& loop) {
  return loop.runUntil([&] { return loop.pendingTimers() == 0; }, 5s);
}

bool fail(const char* why) {
  std::fprintf(stderr, "klipo: save failed: %s\n", why);
  return false;
}

bool save(host::HostApplication& app, const std::string& url, const device::EventRecorder& events) {
  auto clipURL = NSURL::URLWithString(NSString::from(url).get());
  if (!clipURL) return fail("not a valid URL");
  auto viewer = app.openClip(clipURL.get());
  auto& loop = device::RunLoop::main();

  // A press held past the recognizer's minimum duration brings up the sheet.
  auto view = viewer->view();
  auto bounds = view->bounds();
  view->touchDown({bounds.size.width / 2, bounds.size.height / 2});
  auto sheetShown = [&]() -> UIAlertController* {
    auto presented = viewer->presentedViewController();
    return presented ? objc::as<UIAlertController>(presented->self()) : nullptr;
  };
  if (!loop.runUntil([&] { return sheetShown() != nullptr; }, 5s)) {
    view->touchUp();
    return fail("a long press brought up no sheet");
  }
  view->touchUp();
  auto sheet = objc::retain(sheetShown());
  // A user taps once the sheet has finished appearing.
  if (!settle(loop)) return fail("the sheet did not finish appearing");
  if (!sheet->pickAction("Save GIF")) return fail("the sheet has no \"Save GIF\"");

  // The download runs on the global queue; once it has ended, what it handed
  // to the main queue (if anything) is waiting there. A watcher tells the
  // main loop when that moment has come.
  bool downloaded = false;
  std::thread watcher([&loop, &downloaded] {
    (void)dispatch::waitForGlobalQueueIdle(std::chrono::hours(24 * 365));
    loop.post([&downloaded] { downloaded = true; });
  });
  auto outcome = [&] {
    auto texts = events.texts("overlay");
    return texts.empty() ? std::string() : texts.back();
  };
  auto ended = [&] { return outcome() == "DONE!" || outcome() == "ERROR. Try Again."; };
  loop.runUntil([&] { return downloaded; }, std::chrono::hours(24 * 365));
  watcher.join();
  loop.runUntilIdle();
  if (outcome() == "Downloading") return fail("the download brought no data");
  if (!loop.runUntil(ended, 60s)) return fail("the photo library did not answer");
  if (outcome() != "DONE!") return fail("the photo library imported nothing");
  loop.runUntil([&] { return !events.texts("overlay-hidden").empty(); }, 5s);
  auto assets = events.texts("asset");
  if (assets.empty()) return fail("no asset was reported");
  std::printf("saved: %s (%s)\n", assets.back().c_str(), device::resolve(assets.back()).c_str());
  return true;
}

}  // namespace

int runSave(const Options& options) {
  if (options.arguments.size() > 1) {
    std::fprintf(stderr, "klipo: save takes at most one URL\n");
    return 2;
  }
  if (!prepareDevice(options)) return 1;
  std::unique_ptr<loopback::LoopbackHttpServer> server;
  std::string url;
  if (options.arguments.empty()) {
    server = std::make_unique<loopback::LoopbackHttpServer>();
    server->serveFile("/sample.mp4", KLIPO_SAMPLE_CLIP);
    url = server->url("/sample.mp4");
    std::printf("serving: %s\n", url.c_str());
  } else {
    url = options.arguments.front();
  }
  if (!saveActionOn()) return 1;
  device::EventRecorder events;
  auto& app = host::HostApplication::launch(hostOptions());
  bool saved = save(app, url, events);
  // Nothing of the save may still run when the process ends.
  (void)dispatch::waitForGlobalQueueIdle(60s);
  (void)assetslibrary::waitForImports(60s);
  return saved ? 0 : 1;
}

}  // namespace klipo
