/*
 * Tests how the Settings application opens a preference pane. Each test lays a pane entry and a
 * bundle into the device root with install(), launches the application and opens the entry by
 * name. The main case checks the launched process identity, the order of the pane's calls as
 * recorded "pane" events, its timer-built rows and headers, and a switch flip reaching the
 * preference file. One parameterised suite checks which system versions bring the compose sheet
 * class at launch. Another spoils one Layout field at a time and expects openPane to fail with a
 * telling message and keep no pane.
 */
#include "apps/settings/SettingsApplication.h"

#include "platform/device/Clock.h"
#include "platform/device/Conditions.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/device/Process.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/device/RunLoop.h"

#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// openPane takes only this bare name; the MissingEntry message shows it is looked up as
// kEntryPath, the name plus ".plist" in the PreferenceLoader folder.
const char* const kEntryName = "SettingsTest";
const char* const kEntryPath = "/Library/PreferenceLoader/Preferences/SettingsTest.plist";
// The folder that the entry's "bundle" value leads to; install puts Info.plist and the
// SettingsTestPrefs executable inside it, and failure messages quote this path.
const char* const kBundle = "/Library/PreferenceBundles/SettingsTestPrefs.bundle";

// How the test bundle is laid into the device; each field spoils one part.
struct Layout {
  bool entry = true;
  // When false, the entry has no "bundle" key, and openPane reports "names no bundle".
  bool entryNamesBundle = true;
  // Written as the entry's isController boolean; false gives "not a controller".
  bool isController = true;
  // When false, install stops after the entry, so neither Info.plist nor the executable exists.
  bool bundleFolder = true;
  // When false, Info.plist lacks CFBundleExecutable even though the executable file is still
  // written.
  bool executableNamed = true;
  const char* executableBytes = nullptr;  // none: the built test bundle
  // The failure cases swap in NoSuchPane, which no bundle class registers, and the two
  // deliberately unusable classes from the test bundle.
  const char* principalClass = "SettingsTestPane";
};

using Entries = std::map<std::string, objc::Strong<NSObject>>;

// Any ASSERT failure here returns only from this helper, not from the calling test; the write
// error text is shown and install carries on.
void writeDictionary(const std::string& devicePath, Entries entries) {
  // The entry folders may not exist yet in a fresh device root, so they are made on the host
  // before writing.
  std::filesystem::create_directories(device::resolve(devicePath).parent_path());
  std::string error;
  auto dictionary = objc::make<NSDictionary>(std::move(entries));
  ASSERT_TRUE(foundation::writePropertyList(dictionary.get(), devicePath, foundation::PropertyListFormat::Xml, &error))
      << error;
}

void install(const Layout& layout) {
  if (layout.entry) {
    Entries entry{{"label", NSString::from("Settings Test")},
                  {"isController", NSNumber::numberWithBool(layout.isController)}};
    if (layout.entryNamesBundle) entry["bundle"] = NSString::from("SettingsTestPrefs");
    writeDictionary(kEntryPath, {{"entry", objc::make<NSDictionary>(std::move(entry))}});
  }
  if (!layout.bundleFolder) return;
  Entries info{{"NSPrincipalClass", NSString::from(layout.principalClass)}};
  if (layout.executableNamed) info["CFBundleExecutable"] = NSString::from("SettingsTestPrefs");
  writeDictionary(std::string(kBundle) + "/Info.plist", std::move(info));
  auto executable = device::resolve(std::string(kBundle) + "/SettingsTestPrefs");
  // Raw text as the executable makes loading fail with the loader's own reason; otherwise the
  // built pane bundle is copied in.
  if (layout.executableBytes) {
    std::ofstream(executable, std::ios::binary) << layout.executableBytes;
  } else {
    std::filesystem::copy_file(KLIPO_TEST_PANE_BUNDLE, executable);
  }
}

class SettingsApplicationTest : public testing::Test {
 protected:
  test_support::DeviceEnvironment env_;
};

TEST_F(SettingsApplicationTest, OpeningAPaneCreatesItsClassByNameAndShowsIt) {
  install({});
  // launch also sets the process identity that hook filters and the framework see, checked next.
  auto& app = settings::SettingsApplication::launch();
  EXPECT_EQ(device::process().bundleIdentifier, std::optional<std::string>("com.apple.Preferences"));
  EXPECT_EQ(device::process().executableName, "Preferences");

  std::string error;
  // On failure openPane returns null and fills error, which the assertion prints.
  auto pane = app.openPane(kEntryName, error);
  ASSERT_TRUE(pane) << error;
  EXPECT_STREQ(pane->className(), "SettingsTestPane");
  EXPECT_EQ(app.pane(), pane);
  EXPECT_EQ(app.paneLabel(), "Settings Test");
  EXPECT_TRUE(pane->table());
  // The first specifiers call returns an empty list and only schedules the row timer, so no
  // sections exist yet.
  EXPECT_EQ(env_.events().texts("pane"),
            (std::vector<std::string>{"init", "loadView", "viewWillAppear animated", "specifiers"}));
  EXPECT_TRUE(pane->sections().empty());

  // The pane's timer brings the rows; the framework shows them and asks
  // every section's header.
  env_.events().clear();
  // 0.2 s matches the one-shot timer's interval, so setupRows runs exactly here; both header
  // questions come for sections 0 and 1.
  device::RunLoop::main().fastForwardBy(0.2);
  EXPECT_EQ(env_.events().texts("pane"), (std::vector<std::string>{"setupRows", "specifiers", "header view 0",
                                                                   "header height 0", "header view 1",
                                                                   "header height 1"}));
  const auto& sections = pane->sections();
  // setupRows adds two group specifiers, so there are two sections: the first with the footer and
  // one switch row, the second empty.
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].footerText, "Test footer");
  ASSERT_EQ(sections[0].rows.size(), 1u);
  ASSERT_TRUE(sections[0].headerView);
  // 50 comes from the pane's headerHeight answer for section 0.
  EXPECT_EQ(sections[0].headerHeight, 50.0);
  EXPECT_TRUE(sections[1].rows.empty());

  // A user's flip reaches the domain's file through the pane's own row.
  ASSERT_TRUE(pane->flipSwitch(sections[0].rows[0].get()));
  // The switch's "defaults" property is SettingsTestPrefs, so the flip writes that domain's file,
  // checked through its host path.
  EXPECT_TRUE(std::filesystem::exists(env_.host("/var/mobile/Library/Preferences/SettingsTestPrefs.plist")));
  // Reading back through the row shows the flipped value was stored as on.
  EXPECT_TRUE(pane->switchValue(sections[0].rows[0].get()));

  app.closePane();
  // closePane leaves the application with no current pane.
  EXPECT_FALSE(app.pane());
}

// Social came with system version 6.0: below it the Settings process has no
// compose sheet class to find by name.
struct SystemCase : test_support::NamedCase {
  // Written into the device conditions before launch, since launch decides which classes to
  // register.
  const char* systemVersion;
  bool hasSocial;
};

class SocialStartupTest : public SettingsApplicationTest, public testing::WithParamInterface<SystemCase> {};

TEST_P(SocialStartupTest, TheComposeSheetClassIsThereOnlyWhereTheSystemHasSocial) {
  env_.setConditions([](device::Conditions& c) { c.systemVersion = GetParam().systemVersion; });
  // Checked before launch, so any later presence comes from launch itself.
  EXPECT_FALSE(objc_getClass("SLComposeViewController"));
  settings::SettingsApplication::launch();
  EXPECT_EQ(objc_getClass("SLComposeViewController") != Nil, GetParam().hasSocial);
}

// 6.0 is the boundary: it and later have the class, 5.1 does not. The first field is the case name
// used by CaseName.
INSTANTIATE_TEST_SUITE_P(Systems, SocialStartupTest,
                         testing::Values(SystemCase{"iOS9", "9.2", true}, SystemCase{"iOS6", "6.0", true},
                                         SystemCase{"iOS5", "5.1", false}),
                         test_support::CaseName());

struct Failure : test_support::NamedCase {
  Layout layout;
  std::string expected;  // part of the message
};

class OpenPaneFailureTest : public SettingsApplicationTest, public testing::WithParamInterface<Failure> {};

// Each case expects a null pane, an error containing its expected text, and no current pane
// afterwards.
TEST_P(OpenPaneFailureTest, GivesNoPaneAndSaysWhy) {
  install(GetParam().layout);
  auto& app = settings::SettingsApplication::launch();
  std::string error;
  EXPECT_FALSE(app.openPane(kEntryName, error));
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
  EXPECT_FALSE(app.pane());
}

// Starts from the working defaults so each case differs in exactly the one field its lambda
// changes.
Layout spoiled(void (*spoil)(Layout&)) {
  Layout layout;
  spoil(layout);
  return layout;
}

// The ExecutableDoesNotLoad text ends in ": " because the loader's own reason follows. The last
// three cases hit the name lookup, the PSListController kind check and a nil init.
INSTANTIATE_TEST_SUITE_P(
    Layouts, OpenPaneFailureTest,
    testing::Values(
        Failure{"MissingEntry", spoiled([](Layout& l) { l.entry = false; }),
                "no Settings entry /Library/PreferenceLoader/Preferences/SettingsTest.plist"},
        Failure{"EntryNamesNoBundle", spoiled([](Layout& l) { l.entryNamesBundle = false; }), "names no bundle"},
        Failure{"EntryIsNotAController", spoiled([](Layout& l) { l.isController = false; }), "not a controller"},
        Failure{"MissingBundle", spoiled([](Layout& l) { l.bundleFolder = false; }),
                "no preference bundle /Library/PreferenceBundles/SettingsTestPrefs.bundle"},
        Failure{"NoExecutableNamed", spoiled([](Layout& l) { l.executableNamed = false; }),
                "names no CFBundleExecutable"},
        Failure{"ExecutableDoesNotLoad", spoiled([](Layout& l) { l.executableBytes = "not a library"; }),
                "cannot load /Library/PreferenceBundles/SettingsTestPrefs.bundle/SettingsTestPrefs: "},
        Failure{"MissingPrincipalClass", spoiled([](Layout& l) { l.principalClass = "NoSuchPane"; }),
                "the principal class NoSuchPane"},
        Failure{"NotAListController", spoiled([](Layout& l) { l.principalClass = "SettingsNotAPane"; }),
                "SettingsNotAPane is not a PSListController"},
        Failure{"InitGivesNone", spoiled([](Layout& l) { l.principalClass = "SettingsRefusingPane"; }),
                "-[SettingsRefusingPane init] gave no controller"}),
    test_support::CaseName());

}  // namespace
