#include "ui/navigation/kestrun_app_navigator.h"

#include <QPromise>
#include <QStackedLayout>
#include <algorithm>

#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"

namespace kestrun {
namespace {

// Navigators in creation order; the newest one alive is the current one.
std::vector<QPointer<KestrunAppNavigator>>& navigators() {
  static std::vector<QPointer<KestrunAppNavigator>> list;
  return list;
}

bool snackbarShowing(QWidget* context) {
  if (auto* toaster = KestrunToaster::of(context); toaster && toaster->currentToast()) return true;
  if (auto* toaster = KestrunToaster::of(kestrunRootWindow()); toaster && toaster->currentToast()) return true;
  return KestrunSnackbarBar::currentOf(context ? context->window() : kestrunRootWindow()) != nullptr;
}

}  // namespace

KestrunAppNavigator::KestrunAppNavigator(QWidget* home, QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), home_(home) {
  setObjectName(QStringLiteral("appNavigator"));
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(home_);
  auto& list = navigators();
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  list.emplace_back(this);
}

KestrunAppNavigator::~KestrunAppNavigator() {
  // Pages still pushed answer their futures with no value.
  for (Route& route : routes_) {
    route.result->finish();
  }
}

KestrunAppNavigator* KestrunAppNavigator::current() {
  auto& list = navigators();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it) return *it;
  return nullptr;
}

KestrunAppNavigator* KestrunAppNavigator::of(QWidget* context) {
  for (QWidget* w = context; w; w = w->parentWidget())
    if (auto* navigator = qobject_cast<KestrunAppNavigator*>(w)) return navigator;
  return current();
}

QWidget* KestrunAppNavigator::topPage() const { return routes_.empty() ? home_ : routes_.back().page.data(); }

QFuture<QVariant> KestrunAppNavigator::push(QWidget* page) {
  auto promise = std::make_shared<QPromise<QVariant>>();
  promise->start();
  routes_.push_back({page, promise});
  stack_->addWidget(page);
  stack_->setCurrentWidget(page);
  page->setFocus();
  emit pagesChanged();
  return promise->future();
}

void KestrunAppNavigator::pop(const QVariant& result) {
  if (routes_.empty()) return;
  Route route = std::move(routes_.back());
  routes_.pop_back();
  stack_->setCurrentWidget(topPage());
  if (route.page) {
    stack_->removeWidget(route.page);
    route.page->hide();
    route.page->deleteLater();
  }
  route.result->addResult(result);
  route.result->finish();
  emit pagesChanged();
}

void KestrunAppNavigator::back() {
  KestrunAppNavigator* navigator = current();
  if (snackbarShowing(navigator)) {
    hideKestrunSnackbar(navigator);
    return;
  }
  if (navigator && navigator->canPop()) navigator->pop();
}

}  // namespace kestrun
