// The clip viewer's long press: the recognizer that viewDidLoad attaches, the
// sheet that a press brings up, and "Cancel".
#include "tests/hook/HostFixture.h"

#include "platform/device/Conditions.h"
#include "platform/device/RunLoop.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "tests/support/NamedCase.h"

#include <optional>

using namespace foundation::literals;

namespace test_hook {
namespace {

// Adds nothing to HostFixture; it groups the long-press tests and is the base that the
// parameterized disabled suite derives from.
class SaveSheet : public HostFixture {};

// The recognizer must already be on the view when the host's own load body runs:
// recognizersAtOwnLoad reads 1 at that moment, and ownLoads of 1 shows the host's set-up ran
// exactly once, neither skipped nor doubled.
TEST_F(SaveSheet, EnabledViewersGetTheRecognizerBeforeTheHostsOwnSetUp) {
  setPreference("enable", true);
  auto viewer = openViewer();
  auto* recognizer = recognizerOf(viewer.get());
  ASSERT_TRUE(recognizer);
  // 0.7 s is the threshold the later tests press against: press(…, 0.69) stays short and press(…,
  // 0.7) counts as long.
  EXPECT_DOUBLE_EQ(recognizer->minimumPressDuration(), 0.7);
  EXPECT_TRUE(recognizer->isEnabled());
  EXPECT_EQ(viewer->ownLoads(), 1);
  EXPECT_EQ(viewer->recognizersAtOwnLoad(), 1u);
}

// A named case whose prepare writes or removes the preferences before the viewer is opened.
struct DisabledCase : test_support::NamedCase {
  std::function<void()> prepare;
};

class SaveSheetDisabled : public SaveSheet, public ::testing::WithParamInterface<DisabledCase> {};

// Whichever way "enable" is off, the view carries no recognizer, the host's load still runs once
// and nothing is logged.
TEST_P(SaveSheetDisabled, NoRecognizerAndTheHostsOwnSetUpStillRuns) {
  GetParam().prepare();
  auto viewer = openViewer();
  EXPECT_TRUE(viewer->view()->gestureRecognizers().empty());
  EXPECT_EQ(viewer->ownLoads(), 1);
  EXPECT_TRUE(logLines().empty());
}

// Three ways to be off: "enable" written false, a file holding only "hide" so the key is absent,
// and no preferences file at all; CaseName() supplies the instance names.
INSTANTIATE_TEST_SUITE_P(
    Preferences, SaveSheetDisabled,
    ::testing::Values(DisabledCase{"EnableFalse", [] { setPreference("enable", false); }},
                      DisabledCase{"EnableAbsent", [] { setPreference("hide", true); }},
                      DisabledCase{"NoFile", [] { removePreferencesFile(); }}),
    test_support::CaseName());

// Preferences are read again at each viewer's load rather than once: toggling between opens gives
// recognizer, none, recognizer, and the first and third are distinct objects.
TEST_F(SaveSheet, EachViewerGetsItsOwnRecognizerFromAFreshRead) {
  setPreference("enable", true);
  auto first = openViewer();
  setPreference("enable", false);
  auto second = openViewer();
  setPreference("enable", true);
  auto third = openViewer();
  EXPECT_TRUE(recognizerOf(first.get()));
  EXPECT_FALSE(recognizerOf(second.get()));
  ASSERT_TRUE(recognizerOf(third.get()));
  EXPECT_NE(recognizerOf(first.get()), recognizerOf(third.get()));
}

// 0.69 s is just under the 0.7 s minimum, so the press never begins: no sheet and the recognizer
// stays enabled.
TEST_F(SaveSheet, AShortPressCallsNothing) {
  setPreference("enable", true);
  auto viewer = openViewer();
  press(viewer.get(), 0.69);
  EXPECT_FALSE(viewer->presentedViewController());
  EXPECT_TRUE(recognizerOf(viewer.get())->isEnabled());
}

// The probe reads isEnabled at the moment "present" is logged for the alert controller, so the
// recognizer must be disabled before presenting, not after.
TEST_F(SaveSheet, ALongPressDisablesTheRecognizerAndPresentsTheSheetAnimated) {
  setPreference("enable", true);
  auto viewer = openViewer();
  auto* recognizer = recognizerOf(viewer.get());
  std::optional<bool> enabledAtPresent;
  auto probe = whenShown("present", "UIAlertController", [&] { enabledAtPresent = recognizer->isEnabled(); });
  // The finger stays down through the 0.7 s fast-forward, so the long press begins while held and
  // the sheet is checked mid-animation.
  viewer->view()->touchDown({10, 10});
  device::RunLoop::main().fastForwardBy(0.7);
  auto sheet = sheetOf(viewer.get());
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isBeingPresented()) << "an unanimated presentation would be over by now";
  // Lifting and waiting a further second lets the presentation animation finish.
  viewer->view()->touchUp();
  device::RunLoop::main().fastForwardBy(1.0);
  EXPECT_FALSE(sheet->isBeingPresented());

  EXPECT_EQ(enabledAtPresent, false);
  EXPECT_FALSE(recognizer->isEnabled());
  EXPECT_FALSE(sheet->title());
  EXPECT_FALSE(sheet->message());
  EXPECT_EQ(sheet->preferredStyle(), UIAlertControllerStyleActionSheet);
  ASSERT_EQ(sheet->actions().size(), 2u);
  EXPECT_EQ(sheet->actions()[0]->title()->utf8(), "Cancel");
  EXPECT_EQ(sheet->actions()[0]->style(), UIAlertActionStyleCancel);
  EXPECT_EQ(sheet->actions()[1]->title()->utf8(), "Save GIF");
  EXPECT_EQ(sheet->actions()[1]->style(), UIAlertActionStyleDefault);
  // Disabling ends the press, and the recognizer calls once more for it: the
  // second sheet is refused, so one sheet stays on screen.
  auto lines = logLines();
  // Exactly one log line is expected: the refused second presentation, which every long press
  // produces.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("which is already presenting"), std::string::npos) << lines[0];
}

// The probe reads isEnabled when the viewer's own dismissal is logged; it must already be true, so
// enabling comes before dismissing.
TEST_F(SaveSheet, CancelEnablesTheRecognizerThenDismissesTheViewerAnimated) {
  setPreference("enable", true);
  auto viewer = openViewer();
  press(viewer.get(), 0.7);
  auto sheet = sheetOf(viewer.get());
  ASSERT_TRUE(sheet);
  auto* recognizer = recognizerOf(viewer.get());
  std::optional<bool> enabledAtDismissal;
  auto probe = whenShown("dismiss", "RCGIFViewController", [&] { enabledAtDismissal = recognizer->isEnabled(); });
  ASSERT_TRUE(sheet->pickAction("Cancel"));
  EXPECT_EQ(enabledAtDismissal, true);
  EXPECT_TRUE(recognizer->isEnabled());
  // runUntilIdle starts the dismissal; still being dismissed afterwards shows it is animated.
  device::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(viewer->isBeingDismissed()) << "an unanimated dismissal would be over by now";
  device::RunLoop::main().fastForwardBy(1.0);
  EXPECT_FALSE(viewer->isBeingDismissed());
  // The sheet is dismissed first, then the viewer; after that neither the viewer nor the root
  // presents anything.
  EXPECT_EQ(env_.events().texts("dismiss"), (std::vector<std::string>{"UIAlertController", "RCGIFViewController"}));
  EXPECT_FALSE(viewer->presentedViewController());
  EXPECT_FALSE(app().rootViewController()->presentedViewController());
  // The recognizer works again.
  press(viewer.get(), 0.7);
  // Only a long press that begins disables the recognizer, so its going false shows it fires again
  // after Cancel.
  EXPECT_FALSE(recognizerOf(viewer.get())->isEnabled());
}

// The sheet's action closures keep the recognizer alive strongly but keep the viewer only weakly.
TEST_F(SaveSheet, TheSheetOwnsTheRecognizerButNotTheViewer) {
  setPreference("enable", true);
  auto viewer = openViewer();
  press(viewer.get(), 0.7);
  auto sheet = sheetOf(viewer.get());
  ASSERT_TRUE(sheet);
  objc::Weak<UILongPressGestureRecognizer> recognizer(recognizerOf(viewer.get()));
  objc::Weak<RCGIFViewController> weakViewer(viewer);

  // Removing it from the view drops the view's reference, so only the sheet's actions can still
  // hold it.
  viewer->view()->removeGestureRecognizer(recognizer.lock().get());
  EXPECT_TRUE(recognizer.lock());  // the actions' closures hold it
  // Dismissing from the root without animation, then letting the run loop settle, leaves no
  // presentation that could keep the viewer alive.
  app().rootViewController()->dismissViewControllerAnimated(false, nullptr);
  device::RunLoop::main().fastForwardBy(1.0);
  viewer = nullptr;
  EXPECT_FALSE(weakViewer.lock());  // nothing of the sheet kept it
  // Releasing the sheet releases its actions and their closures, and with them the last holder of
  // the recognizer.
  sheet = nullptr;
  EXPECT_FALSE(recognizer.lock());
}

TEST_F(SaveSheet, WithoutTheAlertClassesAPressOffersNothingAndLeavesTheRecognizerEnabled) {
  // The conditions report an older system version, under which the test expects the alert classes
  // to be missing, so a press presents nothing and never disables the recognizer.
  env_.setConditions([](device::Conditions& c) { c.systemVersion = "7.1"; });
  setPreference("enable", true);
  auto viewer = openViewer();
  press(viewer.get(), 0.7);
  EXPECT_FALSE(viewer->presentedViewController());
  EXPECT_TRUE(recognizerOf(viewer.get())->isEnabled());
}

}  // namespace
}  // namespace test_hook
