// Saves end to end: the hook library in the host, a real HTTP server on
// loopback, the download on a worker thread, the write into the host's
// Documents folder, the import into the album on the photo library's thread.
#include "tests/hook/HostFixture.h"

#include "platform/assetslibrary/ALAssetsLibrary.h"
#include "platform/assetslibrary/Album.h"
#include "platform/assetslibrary/ImportThreads.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/MainThread.h"
#include "platform/device/Process.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSURL.h"
#include "platform/device/RunLoop.h"
#include "platform/hud/ProgressHUD.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "apps/loopback/LoopbackHttpServer.h"
#include "tests/support/Clips.h"
#include "tests/support/NamedCase.h"
#include "tests/support/RefusingPort.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

using namespace std::chrono_literals;

namespace test_hook {
namespace {

using test_support::paddedClip;
using test_support::readFile;
using test_support::sampleClip;

// The photo library's answers, seen on its threads: the URL each import was
// handed is noted, and a test may change the answer.
struct Imports {
  // Guards both urls and change: noteAndChangeAnswer runs on the photo library's threads while the
  // tests read and set them on the main thread.
  std::mutex mutex;
  std::vector<std::string> urls;
  // Null leaves the library's answer as it came; otherwise it may rewrite the asset URL and the
  // error before they are returned.
  void (*change)(assetslibrary::ImportAnswer&) = nullptr;
};
// Global because the answer hook is installed as the address of a free function, which reaches
// shared state only through globals.
Imports imports;

// Records each import's URL and applies the test's change; a null URL is noted as "(none)" so the
// import still counts.
void noteAndChangeAnswer(NSURL* videoPathURL, assetslibrary::ImportAnswer& answer) {
  std::lock_guard lock(imports.mutex);
  imports.urls.push_back(videoPathURL ? videoPathURL->text() : "(none)");
  if (imports.change) imports.change(answer);
}

class Save : public HostFixture {
 protected:
  // Installs the noting hook and keeps the one it replaces, which the destructor restores. Every
  // save test starts with "enable" true because a save begins with the long press.
  Save() : previousAnswer_(assetslibrary::setImportAnswerFunction(&noteAndChangeAnswer)) {
    setPreference("enable", true);
  }
  ~Save() override { assetslibrary::setImportAnswerFunction(previousAnswer_); }

  // Lets a save that ends early (no data) finish: its download task has run
  // and nothing it queued is left.
  void settle() {
    // First waits up to 30 s for the download queue to empty, then runs whatever it queued back
    // for the main thread.
    ASSERT_TRUE(dispatch::waitForGlobalQueueIdle(30s));
    env_.runUntilIdle();
  }

  // Returns a copy taken under the lock, so callers never race with the library's threads.
  static std::vector<std::string> importURLs() {
    std::lock_guard lock(imports.mutex);
    return imports.urls;
  }
  // Drops the refused-presentation line that each long press logs, leaving only the save's own
  // messages.
  std::vector<std::string> saveLogLines() const {
    std::vector<std::string> lines;
    for (auto& line : logLines()) {
      if (line.find("which is already presenting") == std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  assetslibrary::AnswerFunction previousAnswer_;
  // Each test gets its own loopback server, with its own paths and request counts.
  loopback::LoopbackHttpServer server_;
};

TEST_F(Save, SavesTheClipIntoTheAlbum) {
  server_.serveBytes("/clip.mp4", sampleClip());
  std::optional<bool> loggedOnMain;
  // loggedOnMain ends false, which shows "Downloading Started" is logged off the main thread, from
  // the download's worker.
  auto downloadProbe = whenShown("log", "Downloading Started", [&] { loggedOnMain = device::isMainThread(); });
  std::optional<bool> fileAtSaving;
  // fileAtSaving ends false, which shows "Saving" is shown before the temporary clip is written.
  auto savingProbe = whenShown("overlay", "Saving", [&] { fileAtSaving = std::filesystem::exists(temporaryClip()); });
  auto viewer = startSave(server_.url("/clip.mp4"));
  auto* recognizer = recognizerOf(viewer.get());

  auto shown = [&](const char* text) {
    auto texts = env_.events().texts("overlay");
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  // Runs the main loop until "Importing" has been shown, for at most 30 s.
  ASSERT_TRUE(device::RunLoop::main().runUntil([&] { return shown("Importing"); }, 30s));
  // Set in the turn that showed "Importing", before the import started: no
  // answer of the import can have come back within that turn.
  EXPECT_TRUE(recognizer->isEnabled());
  ASSERT_TRUE(waitForOutcomes(1));
  // Straight after the outcome no hiding has been logged yet, which shows the overlay is hidden
  // with animation.
  EXPECT_TRUE(env_.events().texts("overlay-hidden").empty()) << "an unanimated hiding would be over by now";
  device::RunLoop::main().fastForwardBy(1.0);

  EXPECT_EQ(loggedOnMain, false);
  EXPECT_EQ(fileAtSaving, false) << "\"Saving\" comes before the write";
  // The import receives the plain path text of the temporary clip, with no URL scheme and no
  // escaping.
  EXPECT_EQ(importURLs(), std::vector<std::string>{temporaryClipPath()}) << "the path text, no scheme, no escaping";
  EXPECT_EQ(env_.events().texts("overlay"), (std::vector<std::string>{"Downloading", "Saving", "Importing", "DONE!"}));
  EXPECT_EQ(env_.events().texts("overlay-hidden").size(), 1u);
  EXPECT_EQ(saveLogLines(), (std::vector<std::string>{"Downloading Started", "File Saved !"}));
  auto album = assetslibrary::albumAssets();
  ASSERT_EQ(album, std::vector<std::string>{"/var/mobile/Media/DCIM/100APPLE/IMG_0001.MP4"});
  EXPECT_EQ(env_.events().texts("asset"), album);
  EXPECT_EQ(readFile(device::resolve(album[0])), sampleClip());
  EXPECT_EQ(readFile(temporaryClip()), sampleClip());  // stays after the import
  EXPECT_TRUE(recognizerOf(viewer.get())->isEnabled());
  EXPECT_FALSE(app().rootViewController()->presentedViewController());  // the viewer was dismissed
  // One request only: the save does not download twice.
  EXPECT_EQ(server_.requestCount("/clip.mp4"), 1u);
}

// The stalled path never finishes, so the download task is still queued when the viewer is
// dismissed; a zero wait that fails shows the queue is busy.
TEST_F(Save, TheDownloadRunsAfterTheViewerIsDismissedAndHoldsNothingOfIt) {
  server_.stallThenClose("/slow.mp4");
  std::optional<bool> downloadQueuedAtDismissal;
  // The stalled download cannot end, so a queued task is still there.
  auto probe = whenShown("dismiss", "RCGIFViewController",
                         [&] { downloadQueuedAtDismissal = !dispatch::waitForGlobalQueueIdle(0ms); });
  auto viewer = startSave(server_.url("/slow.mp4"));
  EXPECT_EQ(downloadQueuedAtDismissal, true);

  // The overlay fades in over the viewer's own view.
  const auto& covering = viewer->view()->subviews();
  ASSERT_FALSE(covering.empty());
  // The overlay is the viewer view's last subview; retaining it keeps it reachable after the
  // viewer goes.
  auto overlay = objc::retain(objc::as<ProgressHUD>(covering.back()->self()));
  ASSERT_TRUE(overlay);
  ASSERT_TRUE(overlay->labelText());
  EXPECT_EQ(overlay->labelText()->utf8(), "Downloading");
  // An alpha below 1 right after the start means the overlay is still fading in.
  EXPECT_LT(overlay->alpha(), 1.0) << "an unanimated overlay would be fully there";
  device::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(viewer->isBeingDismissed()) << "an unanimated dismissal would be over by now";

  // Once the server has seen the request, one second finishes both the fade and the dismissal.
  ASSERT_TRUE(server_.waitForRequests("/slow.mp4", 1));
  device::RunLoop::main().fastForwardBy(1.0);
  EXPECT_EQ(overlay->alpha(), 1.0);
  EXPECT_FALSE(viewer->isBeingDismissed());
  EXPECT_EQ(env_.events().texts("overlay"), std::vector<std::string>{"Downloading"});
  // The recognizer stays disabled while a save is under way.
  EXPECT_FALSE(recognizerOf(viewer.get())->isEnabled());
  EXPECT_FALSE(app().rootViewController()->presentedViewController());
  EXPECT_EQ(env_.events().texts("dismiss"), (std::vector<std::string>{"UIAlertController", "RCGIFViewController"}));

  // Dropping the test's pointer must free the viewer even though the download is still running, so
  // nothing in the download holds it.
  objc::Weak<RCGIFViewController> gone = viewer;
  viewer = nullptr;
  EXPECT_FALSE(gone.lock()) << "the download still under way keeps the viewer";
  // Closing the stalled connection ends the download with no data, and the overlay keeps its
  // single "Downloading" text.
  server_.closeStalled();
  settle();
  EXPECT_EQ(env_.events().texts("overlay"), std::vector<std::string>{"Downloading"});
}

// A read that brings no data ends the save silently: "Downloading" stays,
// nothing is written, the recognizer stays disabled.
struct FailedDownload : test_support::NamedCase {
  // Configures the server for the failure and returns the URL the save is started with.
  std::function<std::string(loopback::LoopbackHttpServer&)> prepare;  // the clip's URL
};

class SaveFailedDownload : public Save, public ::testing::WithParamInterface<FailedDownload> {};

TEST_P(SaveFailedDownload, LeavesDownloadingAndWritesNothing) {
  // The first settle lets the failed download end; the fast-forward passes the animations; the
  // second settle takes in anything queued meanwhile.
  auto viewer = startSave(GetParam().prepare(server_));
  settle();
  device::RunLoop::main().fastForwardBy(1.0);
  settle();
  EXPECT_EQ(env_.events().texts("overlay"), std::vector<std::string>{"Downloading"});
  EXPECT_TRUE(env_.events().texts("overlay-hidden").empty());
  EXPECT_EQ(saveLogLines(), std::vector<std::string>{"Downloading Started"});
  EXPECT_FALSE(std::filesystem::exists(temporaryClip()));
  EXPECT_TRUE(assetslibrary::albumAssets().empty());
  EXPECT_FALSE(recognizerOf(viewer.get())->isEnabled());
}

// Static, so one refusing port serves every use and its URL stays refused for the life of the
// process.
std::string refusedURL() {
  static const test_support::RefusingPort refusing;
  return refusing.url("/clip.mp4");
}

// Each case must bring no data: a 404, a 500, a refused connection, a body cut short, a redirect
// to a file URL, a redirect to itself, and an empty URL.
INSTANTIATE_TEST_SUITE_P(
    Failures, SaveFailedDownload,
    ::testing::Values(
        FailedDownload{"NotFound", [](auto& s) { return s.url("/missing.mp4"); }},
        FailedDownload{"ServerError",
                       [](auto& s) {
                         s.serveStatus("/clip.mp4", 500);
                         return s.url("/clip.mp4");
                       }},
        FailedDownload{"ConnectionRefused", [](auto&) { return refusedURL(); }},
        FailedDownload{"TruncatedBody",
                       [](auto& s) {
                         // Sends only the first 100 bytes of the clip while declaring its full
                         // length, so the read ends short.
                         s.truncate("/clip.mp4", sampleClip().size(), sampleClip().substr(0, 100));
                         return s.url("/clip.mp4");
                       }},
        FailedDownload{"RedirectToAFile",
                       [](auto& s) {
                         s.redirect("/clip.mp4", "file:///etc/passwd");
                         return s.url("/clip.mp4");
                       }},
        FailedDownload{"RedirectLoop",
                       [](auto& s) {
                         s.redirect("/clip.mp4", s.url("/clip.mp4"));
                         return s.url("/clip.mp4");
                       }},
        FailedDownload{"NoClipURL", [](auto&) { return std::string(); }}),
    test_support::CaseName());

// Non-video bytes are downloaded and written, but the import fails: the overlay ends on the error
// and is never hidden, the file keeps those bytes, and the recognizer is enabled again.
TEST_F(Save, ContentThatIsNotAVideoEndsInAnErrorWithTheOverlayShown) {
  server_.serveBytes("/clip.mp4", "<html>not a clip</html>");
  auto viewer = startSave(server_.url("/clip.mp4"));
  ASSERT_TRUE(waitForOutcomes(1));
  device::RunLoop::main().fastForwardBy(1.0);
  EXPECT_EQ(env_.events().texts("overlay"),
            (std::vector<std::string>{"Downloading", "Saving", "Importing", "ERROR. Try Again."}));
  EXPECT_TRUE(env_.events().texts("overlay-hidden").empty());
  EXPECT_TRUE(assetslibrary::albumAssets().empty());
  EXPECT_EQ(readFile(temporaryClip()), "<html>not a clip</html>");
  EXPECT_TRUE(recognizerOf(viewer.get())->isEnabled());
}

// Whether an asset URL came back decides the outcome: with one the save
// succeeds whatever error came too; without one it fails, error or not.
struct AnswerCase : test_support::NamedCase {
  // Applied to the library's answer before it is returned; null leaves the default answer, which
  // carries an asset URL.
  void (*change)(assetslibrary::ImportAnswer&);
  bool succeeds;
};

// The error the answer cases add; with an asset URL present it does not make the save fail.
objc::Strong<NSError> importError() {
  return NSError::errorWithDomain(ALAssetsLibraryErrorDomain, ALAssetsLibraryWriteFailedError, "Write failed");
}

class SaveImportAnswer : public Save, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SaveImportAnswer, AnAssetURLIsASuccess) {
  {
    // Set under the lock because the hook reads it on the library's threads.
    std::lock_guard lock(imports.mutex);
    imports.change = GetParam().change;
  }
  server_.serveBytes("/clip.mp4", sampleClip());
  startSave(server_.url("/clip.mp4"));
  ASSERT_TRUE(waitForOutcomes(1));
  device::RunLoop::main().fastForwardBy(1.0);
  // Success ends on "DONE!" with one hiding; failure ends on the error and leaves the overlay up.
  EXPECT_EQ(env_.events().texts("overlay").back(), GetParam().succeeds ? "DONE!" : "ERROR. Try Again.");
  EXPECT_EQ(env_.events().texts("overlay-hidden").size(), GetParam().succeeds ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SaveImportAnswer,
    ::testing::Values(AnswerCase{"AssetURL", nullptr, true},
                      AnswerCase{"AssetURLAndError", [](auto& answer) { answer.error = importError(); }, true},
                      AnswerCase{"ErrorOnly",
                                 [](auto& answer) {
                                   // Clearing the asset URL is what makes this case fail; the
                                   // added error alone would not.
                                   answer.assetURL = nullptr;
                                   answer.error = importError();
                                 },
                                 false},
                      AnswerCase{"Neither", [](auto& answer) { answer = {}; }, false}),
    test_support::CaseName());

// An empty body counts as data, unlike a failed download: it is written as a zero-byte file and
// passed to the import, and the save ends in the error.
TEST_F(Save, AnEmptyBodyIsDataAndIsWrittenAndImported) {
  server_.serveBytes("/clip.mp4", "");
  startSave(server_.url("/clip.mp4"));
  ASSERT_TRUE(waitForOutcomes(1));
  EXPECT_EQ(env_.events().texts("overlay").back(), "ERROR. Try Again.");
  ASSERT_TRUE(std::filesystem::exists(temporaryClip()));
  EXPECT_EQ(std::filesystem::file_size(temporaryClip()), 0u);
}

// A write that fails imports nothing: the save ends as a failed import does,
// with the recognizer enabled for the next press.
TEST_F(Save, AFailedWriteEndsInAnErrorWithoutImporting) {
  server_.serveBytes("/clip.mp4", sampleClip());
  // The host is set up first, so its Documents folder already exists when it is removed.
  app();
  std::filesystem::remove_all(temporaryClip().parent_path());  // no Documents folder: the write fails
  auto viewer = startSave(server_.url("/clip.mp4"));
  ASSERT_TRUE(waitForOutcomes(1));
  EXPECT_EQ(env_.events().texts("overlay"),
            (std::vector<std::string>{"Downloading", "Saving", "Importing", "ERROR. Try Again."}));
  // "File Saved !" is logged even though the write failed, so the log alone does not show the
  // write succeeded.
  EXPECT_EQ(saveLogLines(), (std::vector<std::string>{"Downloading Started", "File Saved !"}));
  EXPECT_TRUE(recognizerOf(viewer.get())->isEnabled());
  // Waits for any import to finish, so that a late import would appear in the album before it is
  // checked.
  ASSERT_TRUE(assetslibrary::waitForImports(30s));
  EXPECT_TRUE(assetslibrary::albumAssets().empty());
}

// Two saves run at once; a multiset compares the album's contents, since the order of the imports
// is not fixed.
TEST_F(Save, OverlappingSavesEachImportTheirOwnClip) {
  const std::string first = sampleClip();
  const std::string second = paddedClip(4096);
  server_.serveBytes("/first.mp4", first);
  server_.serveBytes("/second.mp4", second);
  startSave(server_.url("/first.mp4"));
  startSave(server_.url("/second.mp4"));
  ASSERT_TRUE(waitForOutcomes(2));
  auto album = assetslibrary::albumAssets();
  ASSERT_EQ(album.size(), 2u);
  std::multiset<std::string> imported{readFile(device::resolve(album[0])), readFile(device::resolve(album[1]))};
  EXPECT_EQ(imported, (std::multiset<std::string>{first, second}));
}

// The second save overwrites the temporary clip, and both clips still reach the album.
TEST_F(Save, TheNextSaveReplacesTheTemporaryClip) {
  server_.serveBytes("/first.mp4", sampleClip());
  server_.serveBytes("/second.mp4", paddedClip(100));
  startSave(server_.url("/first.mp4"));
  ASSERT_TRUE(waitForOutcomes(1));
  startSave(server_.url("/second.mp4"));
  ASSERT_TRUE(waitForOutcomes(2));
  EXPECT_EQ(readFile(temporaryClip()), paddedClip(100));
  EXPECT_EQ(assetslibrary::albumAssets().size(), 2u);
}

}  // namespace
}  // namespace test_hook
