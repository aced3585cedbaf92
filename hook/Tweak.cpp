// The hook library. CydiaSubstrate loads it into processes as they start;
// inside the host application its constructor hooks the clip viewer and the
// two user-name labels. Everything after that happens in those methods and in
// the steps of a save that they start:
//
//   long press ─▶ sheet ─▶ "Save GIF" ─▶ download (global queue)
//     ─▶ write + import (main queue) ─▶ import completion ─▶ outcome (main queue)
//
// The preferences file is read afresh at every decision point
// (hook/ReadPreference.h); nothing is cached between them.

#include "hook/ReadPreference.h"
#include "platform/assetslibrary/ALAssetsLibrary.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/hud/ProgressHUD.h"
#include "platform/objc/Block.h"
#include "platform/objc/Imp.h"
#include "platform/objc/Send.h"
#include "platform/substrate/substrate.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "shared/PreferenceNames.h"

#include <objc/runtime.h>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

constexpr const char* kHostBundleIdentifier = KLIPO_HOST_BUNDLE_ID;
constexpr const char* kDisplayName = "TessalyKlipo";
constexpr const char* kHiddenUserName = "Hello World";
constexpr const char* kTemporaryClipName = "tempVideo.mp4";
constexpr double kMinimumPressDuration = 0.7;

// Previous implementations, each written once by installHooks through
// MSHookMessageEx and only read afterwards. A missing class leaves its slot
// empty, and then its replacement is never installed.
IMP originalViewDidLoad = nullptr;
IMP originalSetLabelText = nullptr;
IMP originalSetText = nullptr;

// ── The steps of a save ─────────────────────────────────────────────────────

// The overlay is messaged, as the platform does: an overlay that could not be
// shown (none) takes the messages and does nothing.
void setOverlayText(const objc::Strong<ProgressHUD>& overlay, const char* text) {
  objc::send<void(NSString*)>(overlay, "setLabelText:"_sel, NSString::from(text).get());
}

void showOutcome(const objc::Strong<ProgressHUD>& overlay, bool imported) {
  if (imported) {
    setOverlayText(overlay, "DONE!");
    objc::send<void(bool)>(overlay, "hide:"_sel, true);
  } else {
    setOverlayText(overlay, "ERROR. Try Again.");
  }
}

// Called by the photo library on a thread of its choosing: the overlay is
// touched only on the main queue. The error is not looked at.
void importCompletion(const objc::Strong<ProgressHUD>& overlay, NSURL* assetURL, NSError*) {
  bool imported = assetURL != nullptr;
  dispatch_async(dispatch_get_main_queue(), [overlay, imported] { showOutcome(overlay, imported); });
}

void writeAndImportClip(const objc::Strong<ProgressHUD>& overlay, const objc::Strong<NSData>& data,
                        const objc::Strong<NSString>& path,
                        const objc::Strong<UILongPressGestureRecognizer>& recognizer) {
  setOverlayText(overlay, "Saving");
  bool written = data->writeToFileAtomically(path.get(), true);
  NSLog("File Saved !");
  setOverlayText(overlay, "Importing");
  objc::send<void(bool)>(recognizer, "setEnabled:"_sel, true);
  if (!written) {
    // What stands at the path is an earlier save's clip: importing it would
    // report another clip as this one. The save ends as a failed import does.
    dispatch_async(dispatch_get_main_queue(), [overlay] { showOutcome(overlay, false); });
    return;
  }
  auto library = objc::make<ALAssetsLibrary>();
  auto importURL = NSURL::URLWithString(path.get());  // the path text as it is: no scheme, no escaping
  library->writeVideoAtPathToSavedPhotosAlbum(
      importURL.get(), [overlay](NSURL* assetURL, NSError* error) { importCompletion(overlay, assetURL, error); });
}

// On a worker of the global queue. It only hands the overlay and the
// recognizer on; a read that brings no data ends the save here, silently.
void downloadClip(const objc::Strong<NSURL>& clipURL, const objc::Strong<ProgressHUD>& overlay,
                  const objc::Strong<UILongPressGestureRecognizer>& recognizer) {
  NSLog("Downloading Started");
  auto data = NSData::dataWithContentsOfURL(clipURL.get());
  if (!data) return;
  auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
  auto directory = objc::cast<NSString>(documents->firstObject());
  auto path = NSString::stringWithFormat("%@/%@", directory.objcId(), NSString::from(kTemporaryClipName).objcId());
  dispatch_async(dispatch_get_main_queue(),
                 [overlay, data, path, recognizer] { writeAndImportClip(overlay, data, path, recognizer); });
}

const objc::Block<void()> dismissalCompletion = [] {};

void saveActionHandler(const objc::Strong<UILongPressGestureRecognizer>& recognizer,
                       const objc::Weak<UIViewController>& clipViewer) {
  auto viewer = clipViewer.lock();
  auto view = objc::send<objc::Strong<UIView>()>(viewer, "view"_sel);
  auto overlay = objc::send<objc::Strong<ProgressHUD>(UIView*, bool)>(ProgressHUD::objcClass(), "showHUDAddedTo:animated:"_sel,
                                                                     view.get(), true);
  setOverlayText(overlay, "Downloading");
  auto clipURL = objc::send<objc::Strong<NSURL>()>(viewer, "mp4URL"_sel);
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [clipURL, overlay, recognizer] { downloadClip(clipURL, overlay, recognizer); });
  objc::send<void(bool, objc::Block<void()>)>(viewer, "dismissViewControllerAnimated:completion:"_sel, true,
                                              dismissalCompletion);
}

// ── The long-press sheet ────────────────────────────────────────────────────

void cancelActionHandler(const objc::Strong<UILongPressGestureRecognizer>& recognizer,
                         const objc::Weak<UIViewController>& clipViewer, UIAlertAction*) {
  objc::send<void(bool)>(recognizer, "setEnabled:"_sel, true);
  objc::send<void(bool, objc::Block<void()>)>(clipViewer.lock(), "dismissViewControllerAnimated:completion:"_sel,
                                              true, dismissalCompletion);
}

objc::Strong<UIAlertAction> makeAction(Class actionClass, const char* title, long style,
                                       objc::Block<void(UIAlertAction*)> handler) {
  return objc::send<objc::Strong<UIAlertAction>(NSString*, long, objc::Block<void(UIAlertAction*)>)>(
      actionClass, "actionWithTitle:style:handler:"_sel, NSString::from(title).get(), style, std::move(handler));
}

// Added to the clip viewer; its long-press recognizer calls it. The sheet's
// actions own the recognizer and refer to the clip viewer without owning it.
void handleLongPress(id self, SEL, id sender) {
  // Both classes are bound weakly: a system without them offers no sheet,
  // and the recognizer is left enabled so nothing is stuck.
  Class sheetClass = objc_getClass("UIAlertController");
  Class actionClass = objc_getClass("UIAlertAction");
  if (!sheetClass || !actionClass) return;

  auto recognizer = objc::retain(objc::as<UILongPressGestureRecognizer>(sender));
  objc::Weak<UIViewController> clipViewer(objc::as<UIViewController>(self));
  objc::send<void(bool)>(recognizer, "setEnabled:"_sel, false);

  auto sheet = objc::send<objc::Strong<UIAlertController>(NSString*, NSString*, long)>(
      sheetClass, "alertControllerWithTitle:message:preferredStyle:"_sel, nullptr, nullptr,
      UIAlertControllerStyleActionSheet);
  auto cancel = makeAction(actionClass, "Cancel", UIAlertActionStyleCancel,
                           [recognizer, clipViewer](UIAlertAction* action) {
                             cancelActionHandler(recognizer, clipViewer, action);
                           });
  objc::send<void(UIAlertAction*)>(sheet, "addAction:"_sel, cancel.get());
  auto save = makeAction(actionClass, "Save GIF", UIAlertActionStyleDefault,
                         [recognizer, clipViewer](UIAlertAction*) { saveActionHandler(recognizer, clipViewer); });
  objc::send<void(UIAlertAction*)>(sheet, "addAction:"_sel, save.get());

  objc::send<void(UIViewController*, bool, objc::Block<void()>)>(
      self, "presentViewController:animated:completion:"_sel, sheet.get(), true, nullptr);
}

void hookedViewDidLoad(id self, SEL _cmd) {
  if (hook::readPreference(shared::kEnableKey)) {
    auto recognizer = objc::make<UILongPressGestureRecognizer>(self, "handleLongPress:"_sel);
    recognizer->setMinimumPressDuration(kMinimumPressDuration);
    auto view = objc::send<objc::Strong<UIView>()>(self, "view"_sel);
    view->addGestureRecognizer(recognizer.get());
  }
  objc::fromImp<void (*)(id, SEL)>(originalViewDidLoad)(self, _cmd);
}

// ── User-name hiding ────────────────────────────────────────────────────────

// Both labels follow one rule: decide afresh, then always pass a text on to
// the host's own setter.
void setUserNameText(IMP original, id self, SEL _cmd, NSString* text) {
  bool hide = hook::readPreference(shared::kHideKey);
  auto setter = objc::fromImp<void (*)(id, SEL, NSString*)>(original);
  if (hide) {
    setter(self, _cmd, NSString::from(kHiddenUserName).get());
  } else {
    setter(self, _cmd, text);
  }
}

void hookedSetLabelText(id self, SEL _cmd, NSString* text) { setUserNameText(originalSetLabelText, self, _cmd, text); }

void hookedSetText(id self, SEL _cmd, NSString* text) { setUserNameText(originalSetText, self, _cmd, text); }

// ── Installation ────────────────────────────────────────────────────────────

void logMissingClass(const char* className) {
  auto message = NSString::stringWithFormat("Class not found: %s", className);
  CFLog(kCFLogLevelError, "[%s: %s:%d] %s: %@", kDisplayName, "Tweak", 131, "ERROR", message.objcId());
}

__attribute__((constructor)) void installHooks() {
  auto identifier = NSBundle::mainBundle()->bundleIdentifier();
  if (!identifier || !identifier->isEqualToString(NSString::from(kHostBundleIdentifier).get())) return;

  if (Class clipViewer = objc_getClass("RCGIFViewController")) {
    MSHookMessageEx(clipViewer, "viewDidLoad"_sel, objc::toImp(&hookedViewDidLoad), &originalViewDidLoad);
    class_addMethod(clipViewer, "handleLongPress:"_sel, objc::toImp(&handleLongPress), "v@:@");
  } else {
    logMissingClass("RCGIFViewController");
  }
  if (Class sectionHeader = objc_getClass("RCMeSectionHeader")) {
    MSHookMessageEx(sectionHeader, "setLabelText:"_sel, objc::toImp(&hookedSetLabelText), &originalSetLabelText);
  } else {
    logMissingClass("RCMeSectionHeader");
  }
  if (Class authorLabel = objc_getClass("RCReplyAuthorLabel")) {
    MSHookMessageEx(authorLabel, "setText:"_sel, objc::toImp(&hookedSetText), &originalSetText);
  } else {
    logMissingClass("RCReplyAuthorLabel");
  }
}

}  // namespace
