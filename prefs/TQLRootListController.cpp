// The settings pane: title and share button, label and switch colours, the
// rows (built once, 0.2 s after the first request for them), the spinning
// logo behind the list, the follow and share actions and the advertising
// header of section 0.

#include "prefs/TQLRootListController.h"

#include "platform/ads/GADBannerView.h"
#include "platform/ads/GADRequest.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/quartzcore/CABasicAnimation.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/social/SLServiceTypes.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISwitch.h"
#include "shared/PreferenceNames.h"

#include <objc/runtime.h>

using namespace objc::literals;
using namespace foundation::literals;

// Turns the advertising header of section 0 on or off: any nonzero value gives a banner and a
// 50-point header, and zero gives no header view and the automatic height.
unsigned char AdHeader = 1;

namespace {

// Shown as the pane's title, set by init.
constexpr const char* kDisplayName = "TessalyKlipo";
// Image files are read from these absolute paths through UIImage::imageWithContentsOfFile each
// time loadImage is called.
constexpr const char* kShareImage = "/Library/PreferenceBundles/TessalyPrefs.bundle/share.png";
constexpr const char* kLogoImage = "/Library/PreferenceBundles/TessalyPrefs.bundle/nimb0fern.png";
constexpr const char* kTwitterImage = "/Library/PreferenceBundles/TessalyPrefs.bundle/twitter.png";

constexpr const char* kHandle = "Nimb0Fern";
constexpr const char* kShareText =
    "I can open reddit URLs in Tessaly & Download GIFs with TessalyKlipo+. Try it today!";

constexpr const char* kUsageText =
    "1) Tap GIF to enter full screen mode\n"
    "2)Long Press\n"
    "3)Tap \"Save GIF\"";
constexpr const char* kHideNote = "Hide username in main page & when commenting";

// Seconds between the first request for the rows and the timer that runs setupPrefs to fill them
// in.
constexpr double kRowsDelay = 0.2;
// Height in points of the banner header, used both for the banner's frame and for the header
// height reported to the table, so the two agree.
constexpr double kBannerHeight = 50.0;
// Same value as UITableViewAutomaticDimension (-1.0), which leaves the header height for the table
// to work out.
constexpr double kAutomaticHeight = -1.0;

// The Twitter clients the follow row tries, in order, before the web page.
struct TwitterClient {
  // URL passed to canOpenURL: to learn whether this client can be opened.
  const char* probe;
  // The handle is appended to this prefix to form the profile URL that is opened when the probe
  // answers yes.
  const char* profilePrefix;
};
// Order matters: the first entry whose probe can be opened wins, and later entries are tried only
// when earlier ones cannot be opened.
constexpr TwitterClient kTwitterClients[] = {
    {"tweetbot:", "tweetbot:///user_profile/"},
    {"twitterrific:", "twitterrific://user?screen_name="},
    {"twitter:", "twitter://user?screen_name="},
};

objc::Strong<UIImage> loadImage(const char* path) { return UIImage::imageWithContentsOfFile(NSString::from(path).get()); }

// A group cell with no name, target or accessors, whose only content is the footer text; the
// alignment is stored as the string "1" for the Preferences framework to read.
objc::Strong<PSSpecifier> footerRow(const char* footer) {
  auto row = PSSpecifier::preferenceSpecifierNamed(nullptr, nullptr, nullptr, nullptr, Nil, PSGroupCell, Nil);
  row->setProperty(NSString::from(footer).get(), "footerText"_ns.get());
  row->setProperty("1"_ns.get(), "footerAlignment"_ns.get());
  return row;
}

// Binds a switch to the pane's setPreferenceValue:specifier: and readPreferenceValue: accessors;
// "key" names the stored value and "defaults" names the preferences domain that holds it.
objc::Strong<PSSpecifier> switchRow(TQLRootListController* pane, const char* name, const char* key) {
  auto row = PSSpecifier::preferenceSpecifierNamed(NSString::from(name).get(), pane->self(),
                                                   "setPreferenceValue:specifier:"_sel, "readPreferenceValue:"_sel,
                                                   Nil, PSSwitchCell, Nil);
  row->setProperty(NSString::from(key).get(), "key"_ns.get());
  row->setProperty(NSString::from(shared::kPreferencesDomain).get(), "defaults"_ns.get());
  return row;
}

bool canOpenURL(const char* text) {
  auto url = NSURL::URLWithString(NSString::from(text).get());
  // Asked through the runtime of the shared application; the answer for the URL built from `text`
  // is returned as is.
  return objc::send<bool(NSURL*)>(UIApplication::sharedApplication(), "canOpenURL:"_sel, url.get());
}

void openURL(const std::string& text) {
  auto url = NSURL::URLWithString(NSString::from(text).get());
  objc::send<bool(NSURL*)>(UIApplication::sharedApplication(), "openURL:"_sel, url.get());
}

}  // namespace

// Built once, under the name "TQLRootListController"; each registered selector lets runtime sends
// such as "setupPrefs" from the timer or "share:" from the bar button reach the C++ method.
Class TQLRootListController::objcClass() {
  static Class cls =
      objc::ClassBuilder<TQLRootListController, PSListController>("TQLRootListController")
          .method<&TQLRootListController::init>("init")
          .method<&TQLRootListController::viewWillAppear>("viewWillAppear:")
          .method<&TQLRootListController::specifiers>("specifiers")
          .method<&TQLRootListController::setupPrefs>("setupPrefs")
          .method<&TQLRootListController::twitter>("twitter:")
          .method<&TQLRootListController::share>("share:")
          .method<&TQLRootListController::tableViewViewForHeaderInSection>("tableView:viewForHeaderInSection:")
          .method<&TQLRootListController::tableViewHeightForHeaderInSection>("tableView:heightForHeaderInSection:")
          .method<&TQLRootListController::runSpinAnimationOnView>("runSpinAnimationOnView:duration:rotations:repeat:")
          .build();
  return cls;
}

// The bundle's class exists once the bundle is loaded, as an image's classes do.
__attribute__((constructor)) static void registerPaneClass() { TQLRootListController::objcClass(); }

// ── Title, share button, colours ───────────────────────────────────────────

objc::Strong<NSObject> TQLRootListController::init() {
  // The superclass's init runs first, through sendSuper starting above this class; a null answer
  // means initialisation failed and is passed on.
  auto initialised = objc::sendSuper<objc::Strong<NSObject>()>(this, objcClass(), "init"_sel);
  if (!initialised) return nullptr;
  objc::send<void(NSString*)>(initialised, "setTitle:"_sel, NSString::from(kDisplayName).get());

  auto item = objc::send<objc::Strong<UINavigationItem>()>(initialised, "navigationItem"_sel);
  // If a right bar button is already there the share button is not added, so the item never gets a
  // second one.
  if (item->rightBarButtonItem()) return initialised;
  // The button targets the initialised object with "share:", so a tap sends share: through the
  // runtime.
  auto button = objc::make<UIBarButtonItem>(loadImage(kShareImage).get(), UIBarButtonItemStyleBordered,
                                            initialised.objcId(), "share:"_sel);
  objc::send<objc::Strong<UINavigationItem>()>(initialised, "navigationItem"_sel)->setRightBarButtonItem(button.get());
  return initialised;
}

void TQLRootListController::viewWillAppear(bool animated) {
  // The superclass runs first; the appearance values are then set before the rows read their label
  // and switch colours.
  objc::sendSuper<void(bool)>(this, objcClass(), "viewWillAppear:"_sel, animated);
  Class paneClass = objcClassOfInstance();
  // objc_getClass gives Nil when the system has no such label class, and then only the switch tint
  // is set.
  if (Class labelClass = objc_getClass("UITableViewLabel")) {
    // The proxy is keyed by this pane's runtime class, so labels and switches shown by other
    // controllers keep their own colours.
    auto labels = objc::send<objc::Strong<NSObject>(Class)>(labelClass, "appearanceWhenContainedIn:"_sel, paneClass);
    objc::send<void(UIColor*)>(labels, "setColor:"_sel, UIColor::darkGrayColor().get());
  }
  auto switches =
      objc::send<objc::Strong<NSObject>(Class)>(UISwitch::objcClass(), "appearanceWhenContainedIn:"_sel, paneClass);
  objc::send<void(UIColor*)>(switches, "setOnTintColor:"_sel, UIColor::grayColor().get());
}

// ── Rows and the background logo ───────────────────────────────────────────

objc::Strong<NSArray> TQLRootListController::specifiers() {
  // Only the first call makes the empty array and schedules the timer; later calls return that
  // same array, which setupPrefs fills in.
  if (!_specifiers) {
    // The rows come a moment later; until then the pane is empty. The timer
    // holds the pane until it fires.
    _specifiers = NSMutableArray::array();
    NSTimer::scheduledTimerWithTimeInterval(kRowsDelay, self(), "setupPrefs"_sel, nullptr, false);
  }

  // Each call makes a new logo view and sets it as the table's background, which replaces and
  // releases the one before.
  auto logo = objc::make<UIImageView>(loadImage(kLogoImage).get());
  logo->setContentMode(UIViewContentModeScaleAspectFit);
  // 0.2 lies inside UIView's 0-to-1 clamp, so the logo is drawn faint behind the rows.
  logo->setAlpha(0.2f);
  auto table = objc::send<objc::Strong<UITableView>()>(this, "table"_sel);
  objc::send<void(UIView*)>(table, "setBackgroundView:"_sel, logo.get());
  // With 10 s, 0.05 rotations and 1000 repeats, runSpinAnimationOnView turns the logo half a
  // circle in each 10-second cycle.
  objc::send<void(UIView*, double, double, float)>(this, "runSpinAnimationOnView:duration:rotations:repeat:"_sel,
                                                    logo.get(), 10.0, 0.05, 1000.0f);
  return _specifiers;
}

void TQLRootListController::setupPrefs() {
  // Rows are collected in order and handed over in one call at the end, so the table gets all
  // three sections at once.
  auto rows = NSMutableArray::array();
  auto add = [&](const objc::Strong<PSSpecifier>& row) { rows->addObject(row.get()); };

  // Each unnamed group specifier starts a new section; the footer and switch rows after it belong
  // to that section.
  add(PSSpecifier::groupSpecifierWithName(""_ns.get()));
  add(footerRow(kUsageText));
  add(switchRow(this, "Enable GIF Saving", shared::kEnableKey));

  add(PSSpecifier::groupSpecifierWithName(""_ns.get()));
  add(switchRow(this, "Redirect reddit://", shared::kRedirect1Key));
  add(switchRow(this, "Redirect " KLIPO_COMMUNITY_DOMAIN, shared::kRedirect2Key));
  add(footerRow(kHideNote));
  add(switchRow(this, "Hide Username", shared::kHideKey));

  add(PSSpecifier::groupSpecifierWithName(""_ns.get()));
  add(footerRow(KLIPO_CREDITS_TEXT));
  // A button cell with no getter or setter; its action is set directly below rather than through
  // this constructor.
  auto follow = PSSpecifier::preferenceSpecifierNamed("Check out my Twitter"_ns.get(), self(), nullptr, nullptr, Nil,
                                                      PSButtonCell, Nil);
  auto icon = loadImage(kTwitterImage);
  follow->setProperty(icon.objcId(), "iconImage"_ns.get());
  follow->setProperty("Follow me on Twitter"_ns.get(), "label"_ns.get());
  follow->action = "twitter:"_sel;
  add(follow);

  // Adds all the rows with animation, replacing the empty list the pane showed for the delay.
  addSpecifiersFromArray(rows.get(), true);
}

void TQLRootListController::runSpinAnimationOnView(UIView* view, double duration, double rotations, float repeat) {
  auto rotation = CABasicAnimation::animationWithKeyPath("transform.rotation.z"_ns.get());
  // The angle is rotations × 2π × duration: 0.05 × 6.2832 × 10 ≈ 3.1416 radians, half a turn per
  // cycle.
  double angle = rotations * 6.283185307179586 * duration;
  rotation->setToValue(NSNumber::numberWithFloat(static_cast<float>(angle)).get());
  rotation->setDuration(duration);
  // Cumulative, so each repeat starts where the last ended and the logo keeps turning instead of
  // jumping back; 1000 repeats of 10 s last about 10,000 s.
  rotation->setCumulative(true);
  rotation->setRepeatCount(repeat);
  // The layer is fetched through the runtime "layer" method, which makes it on first use.
  objc::send<objc::Strong<CALayer>()>(view, "layer"_sel)->addAnimation(rotation.get(), "rotationAnimation"_ns.get());
}

// ── Follow and share ───────────────────────────────────────────────────────

void TQLRootListController::twitter(id) {
  for (const auto& client : kTwitterClients) {
    // For example, if only the last client can be opened, the first two probes fail and its prefix
    // followed by the handle is opened.
    if (canOpenURL(client.probe)) return openURL(std::string(client.profilePrefix) + kHandle);
  }
  // Reached only when no probe can be opened; the web profile base followed by the handle is
  // opened instead.
  openURL(std::string(KLIPO_WEB_PROFILE_BASE) + kHandle);
}

void TQLRootListController::share(id) {
  // Social is linked weakly: on a system without it there is no compose
  // sheet class, and the button does nothing.
  Class composeSheet = objc_getClass("SLComposeViewController");
  if (!composeSheet) return;
  auto service = SLServiceTypeTwitter();
  // Returns quietly when the service is unavailable, so no sheet is made or presented.
  if (!objc::send<bool(NSString*)>(composeSheet, "isAvailableForServiceType:"_sel, service.get())) return;
  auto sheet = objc::send<objc::Strong<UIViewController>(NSString*)>(
      composeSheet, "composeViewControllerForServiceType:"_sel, service.get());
  objc::send<bool(NSString*)>(sheet, "setInitialText:"_sel, NSString::from(kShareText).get());
  objc::send<bool(NSURL*)>(sheet, "addURL:"_sel, NSURL::URLWithString(NSString::from(KLIPO_SHARE_LINK).get()).get());
  // The sheet is presented first; the completion handler is installed just after and runs later,
  // when the user finishes.
  objc::send<void(UIViewController*, bool, objc::Block<void()>)>(this, "presentViewController:animated:completion:"_sel,
                                                                 sheet.get(), true, nullptr);
  // The handler holds the sheet it was made for, and closes it whatever the user chose.
  objc::send<void(objc::Block<void(long)>)>(sheet, "setCompletionHandler:"_sel, [sheet](long) {
    // The sheet presents nothing but was presented, so UIViewController forwards this dismissal to
    // its presenter, this pane, which takes the sheet down.
    objc::send<void(bool, objc::Block<void()>)>(sheet, "dismissViewControllerAnimated:completion:"_sel, true, nullptr);
  });
}

// ── Advertising header ─────────────────────────────────────────────────────

objc::Strong<UIView> TQLRootListController::tableViewViewForHeaderInSection(UITableView* tableView,
                                                                            long long section) {
  // Any section other than 0, or an AdHeader of zero, gets no header view.
  if (section != 0 || AdHeader == 0) return nullptr;
  auto request = GADRequest::request();
  // A new banner and request are made each time the header is asked for, and each banner loads its
  // own ad.
  auto banner = objc::make<GADBannerView>(kGADAdSizeBanner);
  banner->setAdUnitID(NSString::from(KLIPO_AD_UNIT_ID).get());
  // The banner's root view controller is this pane, and its delegate is the pane's runtime object.
  banner->setRootViewController(this);
  banner->setDelegate(self());
  CGRect tableFrame = objc::send<CGRect()>(tableView, "frame"_sel);
  // The banner spans the table: a table 375 points wide gives a banner frame of (0, 0, 375, 50).
  banner->setFrame(CGRectMake(0, 0, tableFrame.size.width, kBannerHeight));
  banner->loadRequest(request.get());
  return banner;
}

double TQLRootListController::tableViewHeightForHeaderInSection(UITableView*, long long section) {
  // Same condition as the header view: section 0 with AdHeader at 1 gives 50.0, and section 2
  // gives -1.0.
  return section == 0 && AdHeader != 0 ? kBannerHeight : kAutomaticHeight;
}
