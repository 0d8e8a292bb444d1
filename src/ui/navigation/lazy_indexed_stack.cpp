#include "ui/navigation/lazy_indexed_stack.h"

#include <QStackedLayout>

#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

LazyIndexedStack::LazyIndexedStack(std::vector<PageBuilder> children, int index, QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), empty_(new QWidget(this)) {
  setObjectName(QStringLiteral("lazyIndexedStack"));
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(empty_);
  setChildren(std::move(children), index);
}

void LazyIndexedStack::setChildren(std::vector<PageBuilder> children, int index) {
  if (children.size() != builders_.size()) {
    for (size_t i = children.size(); i < pages_.size(); ++i)
      if (pages_[i]) {
        stack_->removeWidget(pages_[i]);
        pages_[i]->hide();
        pages_[i]->deleteLater();
      }
    pages_.resize(children.size());
  }
  builders_ = std::move(children);
  if (index_ >= count()) index_ = -1;
  setIndex(index);
}

bool LazyIndexedStack::isBuilt(int position) const {
  return position >= 0 && position < static_cast<int>(pages_.size()) && pages_[static_cast<size_t>(position)];
}

QWidget* LazyIndexedStack::page(int position) const {
  return isBuilt(position) ? pages_[static_cast<size_t>(position)].data() : nullptr;
}

void LazyIndexedStack::freeze(QWidget* page) {
  const QWidget* w = window();
  page->setProperty(kFrozenWindowSizeProperty, w ? w->size() : size());
}

void LazyIndexedStack::thaw(QWidget* page) { page->setProperty(kFrozenWindowSizeProperty, QVariant()); }

void LazyIndexedStack::setIndex(int index) {
  if (index < 0 || index >= count()) {
    if (QWidget* old = page(index_)) freeze(old);
    index_ = index;
    stack_->setCurrentWidget(empty_);
    return;
  }
  if (index == index_ && isBuilt(index)) return;
  if (QWidget* old = page(index_)) freeze(old);
  index_ = index;
  auto& slot = pages_[static_cast<size_t>(index)];
  if (!slot) {
    QWidget* built = builders_[static_cast<size_t>(index)] ? builders_[static_cast<size_t>(index)]() : nullptr;
    slot = built ? built : new QWidget;
    stack_->addWidget(slot);
  }
  thaw(slot);
  stack_->setCurrentWidget(slot);
}

}  // namespace kestrun
