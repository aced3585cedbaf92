/*
 * Checks that the main bundle's identifier, asked for by message send, follows whatever
 * device::setProcess set last, and that mainBundle returns the same object on every call.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/device/Process.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/Send.h"

#include <gtest/gtest.h>

using namespace objc::literals;

namespace {

objc::Strong<NSString> mainBundleIdentifier() {
  auto bundle = objc::send<objc::Strong<NSBundle>()>(NSBundle::objcClass(), "mainBundle"_sel);
  return objc::send<objc::Strong<NSString>()>(bundle, "bundleIdentifier"_sel);
}

TEST(Bundle, IdentifierFollowsTheRunningProcess) {
  device::setProcess({"com.tessaly.client", "Tessaly", "/var/mobile/Containers/Data/Application/A"});
  auto identifier = mainBundleIdentifier();
  ASSERT_TRUE(identifier);
  EXPECT_EQ(identifier->utf8(), "com.tessaly.client");

  // A process with no identifier (nullopt) gives a nil identifier.
  device::setProcess({std::nullopt, "klipo", "/var/mobile"});
  EXPECT_FALSE(mainBundleIdentifier()) << "a bare executable has no identifier";
}

TEST(Bundle, MainBundleIsOneObject) {
  EXPECT_EQ(NSBundle::mainBundle(), NSBundle::mainBundle());
}

}  // namespace
