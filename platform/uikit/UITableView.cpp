/*
 * Registers the table's accessors with the runtime and answers section-header questions by asking
 * a weakly held delegate through runtime sends. The delegate is locked for the length of each
 * question. A missing or non-answering delegate gets a fixed reply: no header view, or the
 * automatic height. Reloading only counts calls.
 */
#include "platform/uikit/UITableView.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

using namespace objc::literals;

Class UITableView::objcClass() {
  // Built once, on first call; each registered selector lets runtime sends such as "setDelegate:"
  // or "reloadData" reach the matching C++ method.
  static Class cls = objc::ClassBuilder<UITableView, UIView>("UITableView")
                         .method<&UITableView::style>("style")
                         .method<&UITableView::backgroundView>("backgroundView")
                         .method<&UITableView::setBackgroundView>("setBackgroundView:")
                         .method<&UITableView::delegate>("delegate")
                         .method<&UITableView::setDelegate>("setDelegate:")
                         .method<&UITableView::reloadData>("reloadData")
                         .build();
  return cls;
}

long UITableView::style() const {
  device::checkMainThread();
  return style_;
}

objc::Strong<UIView> UITableView::backgroundView() const {
  device::checkMainThread();
  return backgroundView_;
}

void UITableView::setBackgroundView(UIView* view) {
  device::checkMainThread();
  backgroundView_ = objc::retain(view);
}

objc::Strong<NSObject> UITableView::delegate() const {
  device::checkMainThread();
  return delegate_.lock();
}

void UITableView::setDelegate(id delegate) {
  device::checkMainThread();
  // Stored weakly, so the table never keeps its delegate alive and later reads give none once it
  // has gone.
  delegate_ = reinterpret_cast<NSObject*>(delegate);
}

objc::Strong<UIView> UITableView::headerViewForSection(long section) {
  device::checkMainThread();
  // Locking keeps the delegate alive until the send below returns, even if the last other
  // reference goes during it.
  auto delegate = delegate_.lock();
  SEL question = "tableView:viewForHeaderInSection:"_sel;
  if (!delegate || !delegate->respondsToSelector(question)) return nullptr;
  // The section is widened to long long to match the signed 64-bit "q" argument the delegate
  // method is sent with.
  return objc::send<objc::Strong<UIView>(UITableView*, long long)>(delegate, question, this,
                                                                   static_cast<long long>(section));
}

double UITableView::heightForHeaderInSection(long section) {
  device::checkMainThread();
  auto delegate = delegate_.lock();
  SEL question = "tableView:heightForHeaderInSection:"_sel;
  // -1.0 here leaves the header height for the table to work out.
  if (!delegate || !delegate->respondsToSelector(question)) return UITableViewAutomaticDimension;
  return objc::send<double(UITableView*, long long)>(delegate, question, this, static_cast<long long>(section));
}

void UITableView::reloadData() {
  device::checkMainThread();
  // Only counts; no rows are rebuilt, so reloadCount is the sole visible effect.
  ++reloads_;
}

long UITableView::reloadCount() const {
  device::checkMainThread();
  return reloads_;
}
