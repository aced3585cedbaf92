// The domain's file is replaced as a whole: a reader that loads it while the
// Settings application stores switch after switch always finds a dictionary,
// as the hook library in the host process does.

#include "platform/preferences/PSListController.h"

#include "platform/device/MainThread.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/PropertyList.h"

#include "tests/preferences/TestPane.h"
#include "tests/support/DeviceEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST(PreferenceFileAtomicityTest, AReaderNeverSeesAPartOfTheFile) {
  test_support::DeviceEnvironment env;
  auto pane = objc::make<PSListController>();
  // Several keys, so the file is more than a few bytes.
  std::vector<objc::Strong<PSSpecifier>> rows;
  for (const char* key : {"enable", "hide", "redirect1", "redirect2", "padding-to-make-the-file-longer"}) {
    rows.push_back(test_preferences::domainSwitch(pane.get(), key, key));
    ASSERT_TRUE(pane->flipSwitch(rows.back().get()));
  }

  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<int> halfFiles{0};
  std::thread reader([&] {
    while (!stop.load()) {
      auto file = foundation::readPropertyList(test_preferences::kDomainPath);
      auto* values = file ? objc::as<NSDictionary>(file->self()) : nullptr;
      if (!values || values->count() != 5) halfFiles.fetch_add(1);
      reads.fetch_add(1);
    }
  });

  // Flip until the reader has had plenty of chances to land mid-write.
  int flips = 0;
  while (flips < 200 || (reads.load() < 200 && flips < 20000)) {
    ASSERT_TRUE(pane->flipSwitch(rows[static_cast<std::size_t>(flips) % rows.size()].get()));
    ASSERT_FALSE(pane->lastWriteError()) << *pane->lastWriteError();
    ++flips;
  }
  stop.store(true);
  reader.join();

  EXPECT_GE(reads.load(), 200);
  EXPECT_EQ(halfFiles.load(), 0) << "of " << reads.load() << " reads during " << flips << " flips";
}

}  // namespace
