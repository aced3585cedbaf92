/*
 * Helpers that drive the host application as a user would. They install the deliverables and
 * launch the host (cached in app_), open a clip viewer, long-press it, pick an action on the
 * sheet, and count the save outcomes in the overlay's event texts. The clock only moves through
 * env_.fastForwardBy and env_.runUntil, so every wait happens in simulated time. installed_ and
 * app_ tie the steps together: launch installs first unless install already ran, and app launches
 * on first use.
 */
#include "tests/hook/HostFixture.h"

#include "platform/device/Process.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"

namespace test_hook {

using namespace std::chrono_literals;

void HostFixture::install(const installer::InstallOptions& options) {
  std::string error;
  ASSERT_TRUE(installer::install(options, error)) << error;
  installed_ = true;
}

host::HostApplication& HostFixture::launch(const host::HostOptions& options) {
  // Default options only apply when the test has not called install itself, so options a test
  // installed earlier stay in place.
  if (!installed_) install({});
  app_ = &host::HostApplication::launch(options);
  return *app_;
}

// Later calls reuse the host from the first launch rather than launching again.
host::HostApplication& HostFixture::app() { return app_ ? *app_ : launch(); }

objc::Strong<RCGIFViewController> HostFixture::openViewer(const std::string& url) {
  // An empty url becomes a nil URL, so the viewer opens on no clip.
  auto viewer = app().openClip(url.empty() ? nullptr : NSURL::URLWithString(NSString::from(url).get()).get());
  env_.fastForwardBy(1.0);
  return viewer;
}

void HostFixture::press(RCGIFViewController* viewer, double seconds) {
  viewer->view()->touchDown({10, 10});
  env_.fastForwardBy(seconds);
  viewer->view()->touchUp();
  env_.fastForwardBy(1.0);
}

objc::Strong<RCGIFViewController> HostFixture::startSave(const std::string& url) {
  auto viewer = openViewer(url);
  // The touch is held for 0.7 s of simulated time before being released.
  press(viewer.get(), 0.7);
  auto sheet = sheetOf(viewer.get());
  // EXPECT rather than ASSERT, so the viewer is still returned when no sheet offers "Save GIF".
  EXPECT_TRUE(sheet && sheet->pickAction("Save GIF"));
  return viewer;
}

std::size_t HostFixture::overlaysShown(const char* text) const {
  std::size_t seen = 0;
  // Each comparison adds one for a match and zero otherwise.
  for (const auto& shown : env_.events().texts("overlay")) seen += shown == text;
  return seen;
}

std::size_t HostFixture::outcomesShown() const { return overlaysShown("DONE!") + overlaysShown("ERROR. Try Again."); }

bool HostFixture::waitForOutcomes(std::size_t count) {
  // Returns false if fewer than count outcomes appear within 30 s. Callers pass the current count
  // plus one to wait for the next save.
  return env_.runUntil([&] { return outcomesShown() >= count; }, 30s);
}

UILongPressGestureRecognizer* HostFixture::recognizerOf(RCGIFViewController* viewer) {
  const auto& all = viewer->view()->gestureRecognizers();
  // Only exactly one recognizer counts; with zero or several the result is nullptr.
  return all.size() == 1 ? objc::as<UILongPressGestureRecognizer>(all.front()->self()) : nullptr;
}

objc::Strong<UIAlertController> HostFixture::sheetOf(RCGIFViewController* viewer) {
  auto presented = viewer->presentedViewController();
  return objc::retain(presented ? objc::as<UIAlertController>(presented->self()) : nullptr);
}

std::string HostFixture::temporaryClipPath() { return device::process().dataContainer + "/Documents/tempVideo.mp4"; }

// The same file as temporaryClipPath, translated by the environment to a path on the host file
// system.
std::filesystem::path HostFixture::temporaryClip() const { return env_.host(temporaryClipPath()); }

std::vector<device::Event> HostFixture::logEvents() const {
  std::vector<device::Event> lines;
  for (auto& event : env_.events().events()) {
    if (event.kind == "log") lines.push_back(std::move(event));
  }
  return lines;
}

device::Subscription HostFixture::whenShown(std::string kind, std::string text, std::function<void()> probe) {
  // The callback owns its copies of kind, text and probe, and runs probe only when both the kind
  // and the text match exactly.
  return device::subscribe([kind = std::move(kind), text = std::move(text), probe = std::move(probe)](const auto& e) {
    if (e.kind == kind && e.text == text) probe();
  });
}

}  // namespace test_hook
