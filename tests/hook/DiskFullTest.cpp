// A disk that cannot take the temporary clip. The process's file-size limit
// stands for the full disk: past it a write fails (EFBIG, with SIGXFSZ
// ignored) exactly where a full disk fails with ENOSPC.
#include "tests/hook/HostFixture.h"

#include "platform/assetslibrary/Album.h"
#include "platform/assetslibrary/ImportThreads.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/Process.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIAlertController.h"
#include "apps/loopback/LoopbackHttpServer.h"
#include "tests/support/Clips.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace test_hook {
namespace {

using test_support::readFile;
using test_support::sampleClip;

class DiskFull : public HostFixture {
 protected:
  DiskFull() { setPreference("enable", true); }
  ~DiskFull() override { limitFileSize(RLIM_INFINITY); }

  static void limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{bytes, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }

  void save(const std::string& path) {
    std::size_t outcomes = outcomesShown() + 1;
    startSave(server_.url(path));
    ASSERT_TRUE(waitForOutcomes(outcomes));
  }
  std::vector<std::string> documents() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temporaryClip().parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  loopback::LoopbackHttpServer server_;
};

TEST_F(DiskFull, TheSaveGoesOnAndEndsInAnErrorWithNoPartialFile) {
  const std::string clip = sampleClip();
  server_.serveBytes("/clip.mp4", clip);
  app();
  limitFileSize(clip.size() / 2);
  save("/clip.mp4");

  EXPECT_EQ(env_.events().texts("overlay"),
            (std::vector<std::string>{"Downloading", "Saving", "Importing", "ERROR. Try Again."}));
  auto lines = logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "File Saved !"), lines.end());
  EXPECT_TRUE(documents().empty());  // neither the clip nor a leftover temporary file
  EXPECT_TRUE(assetslibrary::albumAssets().empty());
}

// The disk fills up for the second save's clip: its write fails, and the
// earlier save's clip, still at the path, is neither harmed nor imported
// again as if it were the new one.
TEST_F(DiskFull, AClipFromAnEarlierSaveStaysWholeAndIsNotImportedAgain) {
  const std::string first = sampleClip();
  const std::string second = first + std::string(64 * 1024, 'x');
  server_.serveBytes("/first.mp4", first);
  server_.serveBytes("/second.mp4", second);
  save("/first.mp4");
  ASSERT_EQ(env_.events().texts("overlay").back(), "DONE!");

  limitFileSize(first.size() + 1024);
  save("/second.mp4");
  ASSERT_TRUE(assetslibrary::waitForImports(30s));
  limitFileSize(RLIM_INFINITY);
  EXPECT_EQ(env_.events().texts("overlay").back(), "ERROR. Try Again.");
  EXPECT_EQ(readFile(temporaryClip()), first);
  EXPECT_EQ(documents(), std::vector<std::string>{"tempVideo.mp4"});
  auto album = assetslibrary::albumAssets();
  ASSERT_EQ(album.size(), 1u);
  EXPECT_EQ(readFile(device::resolve(album[0])), first);
}

}  // namespace
}  // namespace test_hook
