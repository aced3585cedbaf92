/*
 * Tests the compose sheet class. It checks which service types are offered under the device's
 * Twitter condition, and that text and links are taken only before presentation. It also checks
 * that post or cancel emits a "compose-result" event, runs the completion handler once, dismisses
 * the sheet and lets it be freed. Sheets come from the class factory selector sent by name and are
 * presented from plain UIViewController panes. The main run loop is fast-forwarded by the
 * transition duration so presentations and dismissals finish. closingHandler captures its own
 * sheet strongly, so the leak checks rely on the sheet dropping its handler after running it.
 */
#include "platform/social/SLComposeViewController.h"
#include "platform/social/SLServiceTypes.h"

#include "platform/device/Clock.h"
#include "platform/device/Conditions.h"
#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/Send.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

using Handler = SLComposeViewController::CompletionHandler;

// Events as the command-line tool prints them.
std::vector<std::string> lines(const device::EventRecorder& events) {
  // Keeps recorded order and mixes all kinds, so a check sees present, compose, result and dismiss
  // events together.
  std::vector<std::string> out;
  for (const auto& e : events.events()) out.push_back(e.kind + ": " + e.text);
  return out;
}

// Builds an NSURL from C text, for the addURL checks.
objc::Strong<NSURL> url(const char* text) { return NSURL::URLWithString(NSString::from(text).get()); }

class SLComposeViewControllerTest : public ::testing::Test {
 protected:
  void setTwitterAvailable(bool available) {
    env_.setConditions([&](device::Conditions& c) { c.twitterServiceAvailable = available; });
  }

  // Made by name, as the pane's weakly bound framework is reached.
  static objc::Strong<SLComposeViewController> makeSheet(NSString* serviceType) {
    // Can give null: the availability cases expect no sheet for a service type that is not
    // offered.
    return objc::send<objc::Strong<SLComposeViewController>(NSString*)>(
        SLComposeViewController::objcClass(), "composeViewControllerForServiceType:"_sel, serviceType);
  }

  // Always asks for the Twitter service type; fast-forwarding by the transition duration lets the
  // animated presentation finish before the caller posts or cancels.
  static objc::Strong<SLComposeViewController> presentedSheet(UIViewController* presenter) {
    auto sheet = makeSheet(SLServiceTypeTwitter().get());
    objc::send<void(UIViewController*, bool, objc::Block<void()>)>(
        presenter, "presentViewController:animated:completion:"_sel, sheet.get(), true, nullptr);
    device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration);
    return sheet;
  }

  // The pane's handler: it holds its sheet and closes it, whatever the answer.
  static Handler closingHandler(const objc::Strong<SLComposeViewController>& sheet, std::vector<long>& results) {
    // The strong capture of sheet forms a cycle, sheet to handler to sheet, that breaks only when
    // the sheet lets go of its handler. results is captured by reference and must outlive any run.
    return [sheet, &results](long result) {
      // Answers must reach the handler on the main thread.
      EXPECT_TRUE(device::isMainThread());
      results.push_back(result);
      objc::send<void(bool, objc::Block<void()>)>(sheet, "dismissViewControllerAnimated:completion:"_sel, true,
                                                  nullptr);
    };
  }

  test_support::DeviceEnvironment env_;
};

struct AvailabilityCase : test_support::NamedCase {
  // Written into the device conditions before the sheet is asked for.
  bool twitterAvailable;
  const char* serviceType;  // none for a null service type
  // The expected answer both from isAvailableForServiceType: and from whether the factory gives a
  // sheet.
  bool available;
};

class AvailabilityTest : public SLComposeViewControllerTest, public ::testing::WithParamInterface<AvailabilityCase> {};

TEST_P(AvailabilityTest, OnlyTwitterAndOnlyWhenTheDeviceOffersIt) {
  const auto& c = GetParam();
  setTwitterAvailable(c.twitterAvailable);
  // A null C string becomes a null NSString for the NoServiceType case.
  auto type = c.serviceType ? NSString::from(c.serviceType) : nullptr;

  EXPECT_EQ(objc::send<bool(NSString*)>(SLComposeViewController::objcClass(), "isAvailableForServiceType:"_sel,
                                        type.get()),
            c.available);
  auto sheet = makeSheet(type.get());
  // ASSERT stops the case if availability and the factory disagree, before the sheet is used.
  ASSERT_EQ(sheet != nullptr, c.available);
  if (sheet) {
    EXPECT_STREQ(sheet->className(), "SLComposeViewController");
    EXPECT_TRUE(objc::as<UIViewController>(sheet->self()));
    EXPECT_EQ(sheet->serviceType()->utf8(), "com.apple.social.twitter");
  }
}

// UnknownText shows matching is on the full identifier string, and OtherService shows only one
// type is offered even while Twitter is available.
INSTANTIATE_TEST_SUITE_P(
    Services, AvailabilityTest,
    ::testing::Values(AvailabilityCase{"Twitter", true, "com.apple.social.twitter", true},
                      AvailabilityCase{"TwitterSwitchedOff", false, "com.apple.social.twitter", false},
                      AvailabilityCase{"OtherService", true, "com.apple.social.facebook", false},
                      AvailabilityCase{"UnknownText", true, "twitter", false},
                      AvailabilityCase{"NoServiceType", true, nullptr, false}),
    test_support::CaseName());

TEST_F(SLComposeViewControllerTest, TheServiceTypeIsOneSharedString) {
  EXPECT_EQ(SLServiceTypeTwitter()->utf8(), "com.apple.social.twitter");
  // Compares Strong pointers, so repeated calls give the same object, not just equal text.
  EXPECT_EQ(SLServiceTypeTwitter(), SLServiceTypeTwitter());
}

TEST_F(SLComposeViewControllerTest, TextAndLinksAreTakenUntilPresentedAndShownWhenPresented) {
  auto sheet = makeSheet(SLServiceTypeTwitter().get());
  // Both the selector and the member are accepted before presentation; the later text replaces
  // "draft".
  EXPECT_TRUE(objc::send<bool(NSString*)>(sheet, "setInitialText:"_sel, "draft"_ns.get()));
  EXPECT_TRUE(sheet->setInitialText("Try it today!"_ns.get()));
  EXPECT_TRUE(objc::send<bool(NSURL*)>(sheet, "addURL:"_sel, url("https://example.com/a").get()));
  // A null URL is refused and not added, so two links remain.
  EXPECT_FALSE(sheet->addURL(nullptr));
  EXPECT_TRUE(sheet->addURL(url("https://example.com/b").get()));

  auto pane = objc::make<UIViewController>();
  pane->presentViewController(sheet.get(), true, nullptr);
  // Presenting emits "present" then one "compose" line: the text, then each link in the order
  // added, separated by spaces.
  EXPECT_EQ(lines(env_.events()), (std::vector<std::string>{
                                       "present: SLComposeViewController",
                                       "compose: Try it today! https://example.com/a https://example.com/b"}));

  // Once presented, the sheet refuses further text and links.
  EXPECT_FALSE(sheet->setInitialText("changed"_ns.get()));
  EXPECT_FALSE(sheet->addURL(url("https://example.com/c").get()));
  device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration);
  pane->dismissViewControllerAnimated(false, nullptr);
  // Dismissal does not reopen the sheet to changes.
  EXPECT_FALSE(sheet->setInitialText("after"_ns.get())) << "a sheet once shown stays closed to changes";
  EXPECT_EQ(sheet->initialText()->utf8(), "Try it today!");
  ASSERT_EQ(sheet->urls().size(), 2u);
  EXPECT_EQ(sheet->urls()[1]->text(), "https://example.com/b");
}

TEST_F(SLComposeViewControllerTest, AnEmptySheetShowsAnEmptyComposeLine) {
  auto pane = objc::make<UIViewController>();
  auto sheet = presentedSheet(pane.get());
  // With no text and no links the compose line is the empty string.
  EXPECT_EQ(env_.events().texts("compose"), std::vector<std::string>{""});
}

struct AnswerCase : test_support::NamedCase {
  // true answers with post, false with cancel.
  bool post;
  bool withHandler;
  // The value the handler must receive.
  long result;
  // The "compose-result" line the answer must emit.
  const char* line;
};

class AnswerTest : public SLComposeViewControllerTest, public ::testing::WithParamInterface<AnswerCase> {};

// The handler, when there is one, holds the sheet as the pane's does; once
// answered and dismissed neither outlives the other.
TEST_P(AnswerTest, RunsTheHandlerOnceThenTheSheetGoesWithoutLeaking) {
  const auto& c = GetParam();
  auto pane = objc::make<UIViewController>();
  auto sheet = presentedSheet(pane.get());
  std::vector<long> results;
  if (c.withHandler) {
    // Set after presentation, so the handler is kept and runs on the answer.
    objc::send<void(Handler)>(sheet, "setCompletionHandler:"_sel, closingHandler(sheet, results));
  }
  // The weak reference lets the end of the test see whether the sheet was freed.
  objc::Weak<SLComposeViewController> weak = sheet;
  // Cleared so only the answer's own events are compared.
  env_.events().clear();

  EXPECT_TRUE(c.post ? sheet->post() : sheet->cancel());
  // The sheet dismisses itself even when no handler exists to do it.
  EXPECT_EQ(lines(env_.events()), (std::vector<std::string>{c.line, "dismiss: SLComposeViewController"}));
  EXPECT_EQ(results, c.withHandler ? std::vector<long>{c.result} : std::vector<long>{});
  EXPECT_FALSE(pane->presentedViewController());
  EXPECT_FALSE(sheet->completionHandler()) << "the sheet lets go of its handler once it has run it";
  // A second answer is refused, so the handler count below stays at one.
  EXPECT_FALSE(sheet->post());
  EXPECT_FALSE(sheet->cancel());
  EXPECT_EQ(results.size(), c.withHandler ? 1u : 0u);

  sheet = nullptr;
  // Dropping the last strong reference and letting the dismissal transition finish should free the
  // sheet; a live weak reference would mean the handler cycle kept it.
  device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration);
  EXPECT_FALSE(weak.lock());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(
        AnswerCase{"PostedWithHandler", true, true, SLComposeViewControllerResultDone, "compose-result: posted"},
        AnswerCase{"CancelledWithHandler", false, true, SLComposeViewControllerResultCancelled,
                   "compose-result: cancelled"},
        AnswerCase{"PostedWithoutHandler", true, false, SLComposeViewControllerResultDone, "compose-result: posted"},
        AnswerCase{"CancelledWithoutHandler", false, false, SLComposeViewControllerResultCancelled,
                   "compose-result: cancelled"}),
    test_support::CaseName());

// A sheet that was never presented refuses both answers and keeps its handler for later.
TEST_F(SLComposeViewControllerTest, ASheetNotOnScreenTakesNoAnswer) {
  auto sheet = makeSheet(SLServiceTypeTwitter().get());
  int runs = 0;
  sheet->setCompletionHandler([&](long) { ++runs; });
  EXPECT_FALSE(sheet->post());
  EXPECT_FALSE(sheet->cancel());
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(env_.events().texts("compose-result").empty());
  EXPECT_TRUE(sheet->completionHandler()) << "still waiting for its answer";
}

TEST_F(SLComposeViewControllerTest, AHandlerSetAfterTheAnswerIsNotKept) {
  auto pane = objc::make<UIViewController>();
  auto sheet = presentedSheet(pane.get());
  ASSERT_TRUE(sheet->cancel());
  std::vector<long> results;
  // Set after the answer, the handler is discarded at once, so the strong cycle never forms and
  // the sheet can still be freed.
  sheet->setCompletionHandler(closingHandler(sheet, results));
  EXPECT_FALSE(sheet->completionHandler());

  objc::Weak<SLComposeViewController> weak = sheet;
  sheet = nullptr;
  device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration);
  EXPECT_FALSE(weak.lock());
  EXPECT_TRUE(results.empty());
}

// Each sheet is presented from its own pane, and each handler captures only its own sheet.
TEST_F(SLComposeViewControllerTest, TwoSheetsEachDismissOnlyTheirOwn) {
  auto firstPane = objc::make<UIViewController>();
  auto secondPane = objc::make<UIViewController>();
  auto first = presentedSheet(firstPane.get());
  auto second = presentedSheet(secondPane.get());
  ASSERT_NE(first, second);
  std::vector<long> firstResults;
  std::vector<long> secondResults;
  first->setCompletionHandler(closingHandler(first, firstResults));
  second->setCompletionHandler(closingHandler(second, secondResults));
  objc::Weak<SLComposeViewController> weakFirst = first;
  objc::Weak<SLComposeViewController> weakSecond = second;

  ASSERT_TRUE(second->post());
  EXPECT_FALSE(secondPane->presentedViewController());
  // Answering the second sheet leaves the first presented with its handler still waiting.
  EXPECT_EQ(firstPane->presentedViewController(), first) << "the other sheet stays up";
  EXPECT_TRUE(first->completionHandler());

  ASSERT_TRUE(first->cancel());
  EXPECT_FALSE(firstPane->presentedViewController());
  EXPECT_EQ(firstResults, std::vector<long>{SLComposeViewControllerResultCancelled});
  EXPECT_EQ(secondResults, std::vector<long>{SLComposeViewControllerResultDone});

  first = nullptr;
  second = nullptr;
  device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration);
  EXPECT_FALSE(weakFirst.lock());
  EXPECT_FALSE(weakSecond.lock());
}

// The fast-forward inside the loop lets the first dismissal finish before the second sheet is
// presented from the same pane.
TEST_F(SLComposeViewControllerTest, OneAfterTheOtherFromTheSamePaneEachShareGetsANewSheet) {
  auto pane = objc::make<UIViewController>();
  for (const char* text : {"one", "two"}) {
    auto sheet = makeSheet(SLServiceTypeTwitter().get());
    sheet->setInitialText(NSString::from(text).get());
    pane->presentViewController(sheet.get(), true, nullptr);
    std::vector<long> results;
    sheet->setCompletionHandler(closingHandler(sheet, results));
    ASSERT_TRUE(sheet->post());
    EXPECT_EQ(results.size(), 1u);
    device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration);
  }
  // One compose line per sheet, each with its own text, and two dismissals in all.
  EXPECT_EQ(env_.events().texts("compose"), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(env_.events().texts("dismiss").size(), 2u);
}

}  // namespace
