// `save`: the main job, as a user does it on the device. Launch the host with
// the hook library, open a clip viewer, long-press, pick "Save GIF", and wait
// until the save has ended one way or the other.
#include "apps/host/HostApplication.h"
#include "apps/klipo/Commands.h"
#include "platform/assetslibrary/ImportThreads.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/Events.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIAlertController.h"
#include "shared/Preferences.h"
#include "apps/loopback/LoopbackHttpServer.h"

#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace klipo {

namespace {

// The save action is offered only while "enable" is on. A device that has
// never had it switched on gets it switched on, as a user would in Settings,
// keeping every other value of the file.
bool switchSaveActionOn() {
  auto stored = objc::cast<NSDictionary>(foundation::readPropertyList(tessaly::kPreferencesPath));
  auto prefs = objc::make<NSMutableDictionary>();
  if (stored) {
    for (const auto& [key, value] : stored->entries()) prefs->setObjectForKey(value.get(), NSString::from(key).get());
  }
  auto enable = prefs->objectForKey(NSString::from(tessaly::kEnableKey).get());
  auto number = objc::cast<NSNumber>(enable);
  if (number && number->boolValue()) return true;
  prefs->setObjectForKey(NSNumber::numberWithBool(true).get(), NSString::from(tessaly::kEnableKey).get());
  std::string error;
  if (!foundation::writePropertyList(prefs.get(), tessaly::kPreferencesPath, foundation::PropertyListFormat::Binary,
                                     &error)) {
    std::fprintf(stderr, "klipo: cannot switch the save action on: %s\n", error.c_str());
    return false;
  }
  device::emit("settings", "enable on");
  return true;
}

bool fail(const char* why) {
  std::fprintf(stderr, "klipo: save failed: %s\n", why);
  return false;
}

bool save(host::HostApplication& app, const std::string& url, const device::EventRecorder& events) {
  auto clipURL = NSURL::URLWithString(NSString::from(url).get());
  if (!clipURL) return fail("not a valid URL");
  auto viewer = app.openClip(clipURL.get());
  auto& loop = RunLoop::main();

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
  // A user reads the sheet before tapping: the sheet finishes appearing and
  // the press that brought it up has ended.
  loop.runUntil([] { return false; }, 500ms);
  if (!sheet->pickAction("Save GIF")) return fail("the sheet has no \"Save GIF\"");

  auto ended = [&] {
    auto texts = events.texts("overlay");
    return !texts.empty() && (texts.back() == "DONE!" || texts.back() == "ERROR. Try Again.");
  };
  // The download runs on the global queue; once it has ended without handing
  // anything to the main queue, the save is over.
  while (!loop.runUntil(ended, 100ms)) {
    if (dispatch::waitForGlobalQueueIdle(0ms)) {
      loop.runUntilIdle();
      if (ended()) break;
      auto texts = events.texts("overlay");
      if (!texts.empty() && texts.back() == "Downloading") return fail("the download brought no data");
    }
  }
  if (events.texts("overlay").back() != "DONE!") return fail("the photo library imported nothing");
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
  if (!switchSaveActionOn()) return 1;
  device::EventRecorder events;
  auto& app = host::HostApplication::launch({});
  bool saved = save(app, url, events);
  // Nothing of the save may still run when the process ends.
  (void)dispatch::waitForGlobalQueueIdle(60s);
  (void)assetslibrary::waitForImports(60s);
  return saved ? 0 : 1;
}

}  // namespace klipo
