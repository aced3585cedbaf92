/*
 * Registers the layer and keeps its animations as an ordered list of key/animation entries. Each
 * public call first prunes finished animations through `dropFinished`, so lookups and the key list
 * see only running ones. `addAnimation` stamps the start time, drops any entry under the same key
 * and appends the new one.
 */
#include "platform/quartzcore/CALayer.h"

#include "platform/device/Clock.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"

#include <algorithm>

Class CALayer::objcClass() {
  static Class cls = objc::ClassBuilder<CALayer, NSObject>("CALayer")
                         .method<&CALayer::addAnimation>("addAnimation:forKey:")
                         .method<&CALayer::animationForKey>("animationForKey:")
                         .method<&CALayer::animationKeys>("animationKeys")
                         .build();
  return cls;
}

namespace {

bool sameKey(const objc::Strong<NSString>& held, NSString* key) {
  // A nil key on either side never matches, so animations added without a key are never found or
  // replaced.
  return held && key && held->isEqualToString(key);
}

}  // namespace

void CALayer::addAnimation(CABasicAnimation* animation, NSString* key) {
  device::checkMainThread();
  if (!animation) return;
  dropFinished();
  // Stamped before the entry is stored, so every held animation has a start time for
  // `dropFinished` to read.
  animation->start(device::clock().now());
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Entry& e) { return sameKey(e.key, key); });
  if (it != animations_.end()) animations_.erase(it);
  // Appended at the end, so a replaced key moves to the last place in `animationKeys`.
  animations_.push_back(Entry{objc::retain(key), objc::retain(animation)});
}

objc::Strong<CABasicAnimation> CALayer::animationForKey(NSString* key) {
  device::checkMainThread();
  dropFinished();
  for (const auto& entry : animations_) {
    if (sameKey(entry.key, key)) return entry.animation;
  }
  return nullptr;
}

objc::Strong<NSArray> CALayer::animationKeys() {
  device::checkMainThread();
  dropFinished();
  std::vector<objc::Strong<NSObject>> keys;
  for (const auto& entry : animations_) {
    if (entry.key) keys.emplace_back(entry.key);
  }
  // Gives nil rather than an empty array when no keyed animation is running.
  if (keys.empty()) return nullptr;
  return objc::make<NSArray>(std::move(keys));
}

void CALayer::dropFinished() {
  double now = device::clock().now();
  // Elapsed time is the clock now minus each animation's own start.
  std::erase_if(animations_, [&](const Entry& e) { return e.animation->isFinishedAt(now - *e.animation->startTime_); });
}
