#include "platform/uikit/UITableView.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

using namespace objc::literals;

Class UITableView::objcClass() {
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
  device::checkMainThread("-[UITableView style]");
  return style_;
}

objc::Strong<UIView> UITableView::backgroundView() const {
  device::checkMainThread("-[UITableView backgroundView]");
  return backgroundView_;
}

void UITableView::setBackgroundView(UIView* view) {
  device::checkMainThread("-[UITableView setBackgroundView:]");
  backgroundView_ = objc::retain(view);
}

objc::Strong<NSObject> UITableView::delegate() const {
  device::checkMainThread("-[UITableView delegate]");
  return delegate_.lock();
}

void UITableView::setDelegate(id delegate) {
  device::checkMainThread("-[UITableView setDelegate:]");
  delegate_ = reinterpret_cast<NSObject*>(delegate);
}

objc::Strong<UIView> UITableView::headerViewForSection(long section) {
  device::checkMainThread("-[UITableView headerViewForSection:]");
  auto delegate = delegate_.lock();
  SEL question = "tableView:viewForHeaderInSection:"_sel;
  if (!delegate || !delegate->respondsToSelector(question)) return nullptr;
  return objc::send<objc::Strong<UIView>(UITableView*, long long)>(delegate, question, this,
                                                                   static_cast<long long>(section));
}

double UITableView::heightForHeaderInSection(long section) {
  device::checkMainThread("-[UITableView heightForHeaderInSection:]");
  auto delegate = delegate_.lock();
  SEL question = "tableView:heightForHeaderInSection:"_sel;
  if (!delegate || !delegate->respondsToSelector(question)) return UITableViewAutomaticDimension;
  return objc::send<double(UITableView*, long long)>(delegate, question, this, static_cast<long long>(section));
}

void UITableView::reloadData() {
  device::checkMainThread("-[UITableView reloadData]");
  ++reloads_;
}

long UITableView::reloadCount() const {
  device::checkMainThread("-[UITableView reloadCount]");
  return reloads_;
}
