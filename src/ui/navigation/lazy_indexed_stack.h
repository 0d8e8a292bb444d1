#pragma once
// The page area of the main window: one page per position, each built on its first selection and kept,
// with its state, while others show. A page that is not selected keeps seeing the window size of the moment
// it was last selected (windowWidthOf answers that frozen size for it and everything inside it), so resizing
// the window does not make hidden pages react; selecting it again shows it the live size at once.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QStackedLayout;

namespace kestrun {

class LazyIndexedStack : public QWidget {
  Q_OBJECT
 public:
  using PageBuilder = std::function<QWidget*()>;

  LazyIndexedStack(std::vector<PageBuilder> children, int index, QWidget* parent = nullptr);

  // A different number of children keeps the built pages of the positions both lists have and forgets the
  // rest; the same number keeps every built page even when the builders changed. Then selects `index`.
  void setChildren(std::vector<PageBuilder> children, int index);
  // Selects a position, building its page on first selection. An index outside the list shows nothing.
  void setIndex(int index);
  int index() const { return index_; }
  int count() const { return static_cast<int>(builders_.size()); }
  bool isBuilt(int position) const;
  // The built page at a position, or null.
  QWidget* page(int position) const;

 private:
  void freeze(QWidget* page);
  void thaw(QWidget* page);

  QStackedLayout* stack_;
  QWidget* empty_;
  std::vector<PageBuilder> builders_;
  std::vector<QPointer<QWidget>> pages_;
  int index_ = -1;
};

}  // namespace kestrun
