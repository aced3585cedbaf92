/*
 * Starts the Social framework on the main thread, registering SLComposeViewController with the
 * runtime only where the device's conditions say it has Social.
 */
#include "platform/social/Social.h"

#include "platform/social/SLComposeViewController.h"

#include "platform/device/Conditions.h"
#include "platform/device/MainThread.h"

namespace social {

void startFramework() {
  device::checkMainThread();
  if (device::conditions().hasSocial()) SLComposeViewController::objcClass();
}

}  // namespace social
