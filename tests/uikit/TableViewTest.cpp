/*
 * Tests how a table view asks its delegate for section header views and heights by sending
 * selectors through the Objective-C runtime. Three delegate classes are registered with
 * ClassBuilder: one answers both questions and records every call, one answers none, and one
 * registers a height method whose section parameter has the wrong width. The tests cover a
 * delegate that answers, one that does not, a delegate already freed and a type mismatch that
 * aborts the process. The last test covers the background view and the reload counter.
 */
#include "platform/uikit/UITableView.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

#include <gtest/gtest.h>

#include <vector>

using namespace objc::literals;

namespace {

// Answers the header questions as the settings pane does: a 50-point banner
// for section 0, nothing of its own for the others.
class HeaderDelegate : public NSObject {
  OBJC_CLASS(HeaderDelegate);
  HeaderDelegate() = default;

  // Records the question before answering, so the test can check each query reached the delegate
  // exactly once; the header is as wide as the table, so a 375-wide table gets a 0,0,375,50
  // header.
  objc::Strong<UIView> viewForHeader(UITableView* table, long long section) {
    asked.push_back({table, section});
    if (section != 0) return nullptr;
    return objc::make<UIView>(CGRectMake(0, 0, table->frame().size.width, 50));
  }
  double heightForHeader(UITableView* table, long long section) {
    asked.push_back({table, section});
    // Section 0 gets 50 points and every other section gets -1.0.
    return section == 0 ? 50.0 : -1.0;
  }

  // One entry per delegate call; the defaulted equality lets the test compare the whole log in one
  // expectation.
  struct Question {
    UITableView* table;
    long long section;
    friend bool operator==(const Question&, const Question&) = default;
  };
  std::vector<Question> asked;
};

// The function-local static builds and registers the class only on the first call; the selector
// strings must match what the table sends, or the table finds no answer.
Class HeaderDelegate::objcClass() {
  static Class cls = objc::ClassBuilder<HeaderDelegate, NSObject>("HeaderDelegate")
                         .method<&HeaderDelegate::viewForHeader>("tableView:viewForHeaderInSection:")
                         .method<&HeaderDelegate::heightForHeader>("tableView:heightForHeaderInSection:")
                         .build();
  return cls;
}

// Registers no methods, so the table gets no answer to either header question.
class SilentDelegate : public NSObject {
  OBJC_CLASS(SilentDelegate);
  SilentDelegate() = default;
};

Class SilentDelegate::objcClass() {
  static Class cls = objc::ClassBuilder<SilentDelegate, NSObject>("SilentDelegate").build();
  return cls;
}

// Takes the section as a 32-bit integer: not what the table sends.
class NarrowDelegate : public NSObject {
  OBJC_CLASS(NarrowDelegate);
  NarrowDelegate() = default;
  // The int section makes the registered types "d@:@i", while the table sends "d@:@q" with a long
  // long.
  double height(UITableView*, int) { return 1; }
};

Class NarrowDelegate::objcClass() {
  static Class cls = objc::ClassBuilder<NarrowDelegate, NSObject>("NarrowDelegate")
                         .method<&NarrowDelegate::height>("tableView:heightForHeaderInSection:")
                         .build();
  return cls;
}

TEST(UITableView, AsksItsDelegateAboutSectionHeadersThroughTheRuntime) {
  auto table = objc::make<UITableView>(CGRectMake(0, 0, 375, 667), UITableViewStyleGrouped);
  auto delegate = objc::make<HeaderDelegate>();
  objc::send<void(id)>(table, "setDelegate:"_sel, delegate->self());
  EXPECT_EQ(objc::send<objc::Strong<NSObject>()>(table, "delegate"_sel).get(), delegate.get());
  // "@@:@q" reads as: returns an object, takes self, the selector, an object (the table) and a
  // long long (the section).
  EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(HeaderDelegate::objcClass(),
                                                              "tableView:viewForHeaderInSection:"_sel)),
               "@@:@q");

  auto header = table->headerViewForSection(0);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame(), CGRectMake(0, 0, 375, 50));
  EXPECT_EQ(table->heightForHeaderInSection(0), 50.0);
  // Section -1 still reaches the delegate, which is why it shows up in the log below, and gets no
  // view because it is not 0.
  EXPECT_FALSE(table->headerViewForSection(-1));
  EXPECT_EQ(table->heightForHeaderInSection(3), -1.0);
  using Q = HeaderDelegate::Question;
  // Four calls in order: the header and height for 0, the header for -1 and the height for 3.
  EXPECT_EQ(delegate->asked, (std::vector<Q>{{table.get(), 0}, {table.get(), 0}, {table.get(), -1}, {table.get(), 3}}));
}

TEST(UITableView, WithoutADelegateThatAnswersThereIsNoHeaderAndTheHeightIsAutomatic) {
  auto table = objc::make<UITableView>();
  EXPECT_FALSE(table->headerViewForSection(0));
  EXPECT_EQ(table->heightForHeaderInSection(0), UITableViewAutomaticDimension);

  auto silent = objc::make<SilentDelegate>();
  table->setDelegate(silent->self());
  EXPECT_FALSE(table->headerViewForSection(0));
  // The silent delegate answers nothing, so the height is -1.0 here.
  EXPECT_EQ(table->heightForHeaderInSection(0), -1.0);

  {
    // This delegate is freed at the closing brace; because the table holds it only weakly, the
    // table sees no delegate afterwards.
    auto gone = objc::make<HeaderDelegate>();
    table->setDelegate(gone->self());
  }
  EXPECT_FALSE(table->delegate()) << "the table does not own its delegate";
  EXPECT_FALSE(table->headerViewForSection(0));
  EXPECT_EQ(table->heightForHeaderInSection(0), -1.0);
}

TEST(UITableViewDeathTest, ADelegateThatTakesTheSectionAsAnotherTypeIsStoppedNotMiscalled) {
  auto table = objc::make<UITableView>();
  auto narrow = objc::make<NarrowDelegate>();
  table->setDelegate(narrow->self());
  // The send is checked against the method's registered types and aborts with both encodings
  // rather than calling with a mismatched argument.
  EXPECT_DEATH(table->heightForHeaderInSection(0), "has types \"d@:@i\" but was sent as \"d@:@q\"");
}

TEST(UITableView, HoldsOneBackgroundViewAndCountsReloads) {
  auto table = objc::make<UITableView>();
  objc::Weak<UIView> first;
  {
    auto view = objc::make<UIView>();
    first = view;
    objc::send<void(UIView*)>(table, "setBackgroundView:"_sel, view.get());
  }
  ASSERT_TRUE(first.lock());
  EXPECT_EQ(objc::send<objc::Strong<UIView>()>(table, "backgroundView"_sel), first.lock());
  // The temporary is released at the end of the statement, so the table's hold is the only thing
  // keeping the new view alive.
  table->setBackgroundView(objc::make<UIView>().get());
  EXPECT_FALSE(first.lock()) << "the new background view replaces the old one";
  EXPECT_TRUE(table->backgroundView());

  EXPECT_EQ(table->reloadCount(), 0);
  // A runtime send and a direct call each count as one reload.
  objc::send<void()>(table, "reloadData"_sel);
  table->reloadData();
  EXPECT_EQ(table->reloadCount(), 2);
}

}  // namespace
