// The hook library's constructor: the identity check, the host classes it
// hooks, the line it logs for a missing one, and the libraries it requires.
#include "tests/hook/HostFixture.h"

#include "platform/foundation/Log.h"
#include "platform/objc/Send.h"
#include "tests/support/NamedCase.h"

#include <objc/runtime.h>

using namespace objc::literals;
using namespace foundation::literals;

namespace test_hook {
namespace {

// Logged at error level, which the line's own "ERROR" word does not prove.
device::Event missingLine(const char* className) {
  return {"log", std::string("[TessalyKlipo: Tweak:131] ERROR: Class not found: ") + className, kCFLogLevelError};
}

class InstallHooks : public HostFixture {};

TEST_F(InstallHooks, TheHostWithAllClassesIsHookedWithoutALogLine) {
  setPreferences({{"enable", boolean(true)}, {"hide", boolean(true)}});
  auto& app = launch();
  ASSERT_EQ(app.loaded().loaded, std::vector<std::string>{"TessalyKlipo.dylib"});

  auto viewer = app.openClip(nullptr);
  EXPECT_EQ(viewer->view()->gestureRecognizers().size(), 1u);
  EXPECT_TRUE(class_getInstanceMethod(RCGIFViewController::objcClass(), "handleLongPress:"_sel));
  EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(RCGIFViewController::objcClass(), "handleLongPress:"_sel)),
               "v@:@");
  app.setUserNames("u/reader"_ns.get());
  EXPECT_EQ(app.sectionHeader()->label()->text()->utf8(), "Hello World");
  EXPECT_EQ(app.authorLabel()->text()->utf8(), "Hello World");
  EXPECT_TRUE(logLines().empty());
}

// A process that is not the host: the library loads (the filter is not its
// only guard) and stays inert.
struct IdentityCase : test_support::NamedCase {
  std::optional<std::string> bundleIdentifier;
};

class InstallHooksIdentity : public HostFixture, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(InstallHooksIdentity, AnotherProcessStaysInert) {
  // Let the loader open the library whatever the process, as a filter that
  // names every process would.
  install({});
  std::filesystem::remove(env_.host("/Library/MobileSubstrate/DynamicLibraries/TessalyKlipo.plist"));
  setPreferences({{"enable", boolean(true)}, {"hide", boolean(true)}});
  host::HostOptions options;
  options.bundleIdentifier = GetParam().bundleIdentifier;
  auto& app = launch(options);
  ASSERT_EQ(app.loaded().loaded, std::vector<std::string>{"TessalyKlipo.dylib"});

  auto viewer = app.openClip(nullptr);
  EXPECT_TRUE(viewer->view()->gestureRecognizers().empty());
  EXPECT_FALSE(class_getInstanceMethod(RCGIFViewController::objcClass(), "handleLongPress:"_sel));
  app.setUserNames("u/reader"_ns.get());
  EXPECT_EQ(app.sectionHeader()->label()->text()->utf8(), "u/reader");
  EXPECT_EQ(app.authorLabel()->text()->utf8(), "u/reader");
  EXPECT_TRUE(logLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Identities, InstallHooksIdentity,
                         ::testing::Values(IdentityCase{"NoIdentifier", std::nullopt},
                                           IdentityCase{"OtherApplication", "com.example.other"},
                                           IdentityCase{"DiffersInCase", "COM.TESSALY.CLIENT"}),
                         test_support::CaseName());

TEST_F(InstallHooks, AMissingClipViewerSkipsOnlyItsOwnHooks) {
  setPreferences({{"hide", boolean(true)}});
  host::HostOptions options;
  options.clipViewerClass = false;
  auto& app = launch(options);
  EXPECT_EQ(logEvents(), std::vector<device::Event>{missingLine("RCGIFViewController")});
  app.setUserNames("u/reader"_ns.get());
  EXPECT_EQ(app.sectionHeader()->label()->text()->utf8(), "Hello World");
  EXPECT_EQ(app.authorLabel()->text()->utf8(), "Hello World");
}

TEST_F(InstallHooks, AllClassesMissingGiveThreeLinesInOrder) {
  host::HostOptions options;
  options.clipViewerClass = false;
  options.sectionHeaderClass = false;
  options.authorLabelClass = false;
  launch(options);
  EXPECT_EQ(logEvents(), (std::vector<device::Event>{missingLine("RCGIFViewController"),
                                                    missingLine("RCMeSectionHeader"),
                                                    missingLine("RCReplyAuthorLabel")}));
}

// CydiaSubstrate, Opener and Photos are required: where one is not installed
// the library does not load, the loader says why, and the host runs unhooked.
struct RequiredCase : test_support::NamedCase {
  installer::InstallOptions options;
  const char* missing;
};

class InstallHooksRequired : public HostFixture, public ::testing::WithParamInterface<RequiredCase> {};

TEST_P(InstallHooksRequired, WithoutARequiredLibraryTheHostRunsUnhooked) {
  install(GetParam().options);
  setPreferences({{"hide", boolean(true)}});
  auto& app = launch();
  EXPECT_TRUE(app.loaded().loaded.empty());
  EXPECT_EQ(app.loaded().failed, std::vector<std::string>{"TessalyKlipo.dylib"});
  auto lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("MS:Error: cannot load /Library/MobileSubstrate/DynamicLibraries/TessalyKlipo.dylib"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find(GetParam().missing), std::string::npos) << lines[0];
  app.setUserNames("u/reader"_ns.get());
  EXPECT_EQ(app.authorLabel()->text()->utf8(), "u/reader");
}

INSTANTIATE_TEST_SUITE_P(Libraries, InstallHooksRequired,
                         ::testing::Values(RequiredCase{"Opener", {.opener = false}, "Opener"},
                                           RequiredCase{"CydiaSubstrate", {.cydiaSubstrate = false}, "CydiaSubstrate"},
                                           RequiredCase{"Photos", {.photos = false}, "Photos"}),
                         test_support::CaseName());

}  // namespace
}  // namespace test_hook
