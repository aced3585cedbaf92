/*
 * Checks the object model of platform/objc through Probe, whose destructor bumps a shared counter.
 * The runtime class sits in an object's first word, and the last strong reference destroys the
 * object exactly once. Weak references then lock to nothing, even with threads racing the release.
 * objc::as checks the class, and a retain inside a destructor aborts.
 */
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Shared by every test that makes a Probe, so each of those tests sets it to zero before it
// starts.
std::atomic<int> destroyed{0};

class Probe : public NSObject {
  OBJC_CLASS(Probe);
  Probe() = default;
  ~Probe() { ++destroyed; }
};

Class Probe::objcClass() {
  static Class cls = objc::ClassBuilder<Probe, NSObject>("ObjectTestProbe").build();
  return cls;
}

TEST(Object, FirstWordIsTheRuntimeClass) {
  auto probe = objc::make<Probe>();
  EXPECT_EQ(object_getClass(probe->self()), Probe::objcClass());
  // Reads the object's first word as a Class, so the layout itself is pinned and not only what
  // object_getClass reports.
  EXPECT_EQ(*reinterpret_cast<Class*>(probe.get()), Probe::objcClass());
  EXPECT_STREQ(probe->className(), "ObjectTestProbe");
  EXPECT_TRUE(probe->isKindOfClass(NSObject::objcClass()));
}

TEST(Object, DestroyedWhenTheLastStrongReferenceGoes) {
  destroyed = 0;
  objc::Weak<Probe> weak;
  {
    auto first = objc::make<Probe>();
    weak = first;
    objc::Strong<Probe> second = first;
    EXPECT_EQ(first->retainCount(), 2);
    // second still holds the object, so dropping first destroys nothing yet.
    first = nullptr;
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(weak.lock());
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(weak.lock());
}

TEST(Object, AsChecksTheRuntimeClass) {
  auto probe = objc::make<Probe>();
  EXPECT_EQ(objc::as<Probe>(probe->self()), probe.get());
  EXPECT_EQ(objc::as<Probe>(nullptr), nullptr);
}

TEST(Object, WeakLockRacesWithTheLastRelease) {
  // Many threads lock a weak reference while the owner lets go: every lock
  // either yields a live object or none, and the object dies exactly once.
  for (int round = 0; round < 50; ++round) {
    destroyed = 0;
    auto owner = objc::make<Probe>();
    objc::Weak<Probe> weak = owner;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&] {
        // Spins until go, so all four threads are locking while owner lets go.
        while (!go) {
        }
        for (int n = 0; n < 100; ++n) {
          if (auto alive = weak.lock()) {
            EXPECT_GE(alive->retainCount(), 1);
          }
        }
      });
    }
    go = true;
    owner = nullptr;
    for (auto& t : threads) t.join();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(weak.lock());
  }
}

class Resurrect : public NSObject {
  OBJC_CLASS(Resurrect);
  Resurrect() = default;
  // Retaining this from inside the destructor is what the death test below expects to abort.
  ~Resurrect() { objc::Strong<Resurrect> again(this); }
};

Class Resurrect::objcClass() {
  static Class cls = objc::ClassBuilder<Resurrect, NSObject>("ObjectTestResurrect").build();
  return cls;
}

TEST(ObjectDeathTest, RetainDuringDestructionIsFatal) {
  EXPECT_DEATH((void)objc::make<Resurrect>(), "being destroyed");
}

}  // namespace
