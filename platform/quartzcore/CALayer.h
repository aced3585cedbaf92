#pragma once
// The drawing surface behind a view, and the animations that run on it.
//
//   auto layer = objc::send<objc::Strong<CALayer>()>(view, "layer"_sel);
//   layer->addAnimation(spin.get(), "rotationAnimation"_ns.get());
//   layer->animationForKey("rotationAnimation"_ns.get())   // spin, until it has finished
//
// Animations:
//   1. addAnimation:forKey: holds the animation and starts it at the device
//      clock's current time; one added under a key already in use replaces
//      the one there. A nil key adds the animation under no key: it runs, but
//      no key finds or replaces it.
//   2. As on the platform by default, an animation is removed once it has
//      finished: lookups made after that (by the device clock) no longer see
//      it, and the layer lets go of it.
//   3. animationKeys lists the keys of the running animations in the order
//      they were added, or is none when there are none.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/quartzcore/CABasicAnimation.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/Object.h"

#include <vector>

class CALayer : public NSObject {
  OBJC_CLASS(CALayer);

  CALayer() = default;

  void addAnimation(CABasicAnimation* animation, NSString* key);
  objc::Strong<CABasicAnimation> animationForKey(NSString* key);
  objc::Strong<NSArray> animationKeys();

 private:
  struct Entry {
    objc::Strong<NSString> key;  // none for an animation added without one
    objc::Strong<CABasicAnimation> animation;
  };
  void dropFinished();

  std::vector<Entry> animations_;
};
