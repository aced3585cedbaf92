/*
 * Checks the search-path lookup against a process installed with a fixed data container.
 * User-domain Documents and all-domain Caches resolve under that container when tilde expansion is
 * requested, and stay as "~/..." text when it is not. The system domain and an unlisted directory
 * value give empty arrays. The fixture installs the process before each test, so every lookup sees
 * the same container.
 */
#include "platform/foundation/NSPathUtilities.h"

#include "platform/device/Process.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Unwraps each element as an NSString and collects its UTF-8 text in order, so a whole result can
// be compared with one EXPECT_EQ.
std::vector<std::string> texts(const objc::Strong<NSArray>& list) {
  std::vector<std::string> out;
  for (const auto& item : list->items()) out.push_back(objc::as<NSString>(item->self())->utf8());
  return out;
}

class SearchPaths : public testing::Test {
 protected:
  SearchPaths() { device::setProcess({"com.tessaly.client", "Tessaly", kContainer}); }
  static constexpr const char* kContainer = "/var/mobile/Containers/Data/Application/3F2A-77";
};

TEST_F(SearchPaths, DocumentsLieInTheApplicationsDataContainer) {
  EXPECT_EQ(texts(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true)),
            std::vector<std::string>{std::string(kContainer) + "/Documents"});
  EXPECT_EQ(texts(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSAllDomainsMask, true)),
            std::vector<std::string>{std::string(kContainer) + "/Library/Caches"});
  EXPECT_EQ(texts(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, false)),
            std::vector<std::string>{"~/Documents"});
}

TEST_F(SearchPaths, OtherDomainsAndDirectoriesAreEmpty) {
  EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSSystemDomainMask, true)->count(), 0u);
  EXPECT_EQ(NSSearchPathForDirectoriesInDomains(static_cast<NSSearchPathDirectory>(1), NSUserDomainMask, true)
                ->count(),
            0u);
}

}  // namespace
