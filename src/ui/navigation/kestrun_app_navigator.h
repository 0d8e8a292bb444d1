#pragma once
// The app navigator: a stack of full pages over the window's content. Its first page is the content
// itself; pages pushed later cover it until they are popped. The navigator of the app instance is reachable
// from anywhere as the current navigation context, which detail views and pushed pages use when they are
// given no view of their own.
#include <QFuture>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

class QStackedLayout;
template <class T>
class QPromise;

namespace kestrun {

class KestrunAppNavigator : public QWidget {
  Q_OBJECT
 public:
  // Takes `home`, the window's content, as the first page. The newest navigator is the current one.
  explicit KestrunAppNavigator(QWidget* home, QWidget* parent = nullptr);
  ~KestrunAppNavigator() override;

  // The current navigator, or null before the app's content exists.
  static KestrunAppNavigator* current();
  // The navigator a view lives in, else the current one; null when there is none.
  static KestrunAppNavigator* of(QWidget* context);

  // Pushes a page on top and takes it; the future completes with the value the page is popped with (an
  // empty value when the navigator goes away first).
  QFuture<QVariant> push(QWidget* page);
  bool canPop() const { return !routes_.empty(); }
  // Pops the top page with a result; nothing when only the content is left.
  void pop(const QVariant& result = {});
  // The app's back step: a showing snackbar closes first; otherwise the current navigator pops its top
  // page when it has one, and nothing happens when it has none.
  static void back();

  int depth() const { return static_cast<int>(routes_.size()); }  // pushed pages
  QWidget* home() const { return home_; }
  QWidget* topPage() const;

 signals:
  void pagesChanged();

 private:
  struct Route {
    QPointer<QWidget> page;
    std::shared_ptr<QPromise<QVariant>> result;
  };

  QStackedLayout* stack_;
  QWidget* home_;
  std::vector<Route> routes_;
};

}  // namespace kestrun
