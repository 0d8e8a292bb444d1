#pragma once
// A page pushed onto the app navigator: an app bar with a back button, the title and optional actions,
// above the page's view. Phone-size layouts give the title the app bar's default style; wider ones a
// left-aligned large title at weight 600. The assistant's header colours its title instead.
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace kestrun {

class KestrunIconButton;

struct KestrunPageActions {
  QList<QWidget*> actions;
  // Answers the actions for the page, or none to fall back to `actions`.
  std::function<std::optional<QList<QWidget*>>(QWidget* context)> actionsBuilder;
  // Builds the actions as one widget, on the first frame and once more right after it.
  std::function<QWidget*(QWidget* context)> actionsWidgetBuilder;
};

class KestrunPageWithActions : public QWidget {
  Q_OBJECT
 public:
  enum class TitleStyle {
    adaptive,    // large title at weight 600 unless phone-sized
    plain,       // the app bar's default title style
    kestrunAi,   // the assistant's coloured title
  };
  struct Options {
    TitleStyle titleStyle = TitleStyle::adaptive;
    double backIconSize = 20;
  };

  // Takes `body` and the action widgets.
  KestrunPageWithActions(const QString& title, QWidget* body, KestrunPageActions actions, Options options,
                         QWidget* parent = nullptr);

  QString title() const;
  QLabel* titleLabel() const { return title_; }
  KestrunIconButton* backButton() const { return back_; }
  QWidget* body() const { return body_; }
  // The widgets in the actions place, in order.
  QList<QWidget*> actionWidgets() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyTitleStyle();

  QLabel* title_;
  KestrunIconButton* back_;
  QWidget* body_;
  QHBoxLayout* actionsRow_;
  Options options_;
};

// Holds one builder and shows what it builds. After its first frame it builds once more, so that actions
// depending on state the page creates during its first build appear on the second frame.
class DeferredActionsBuilder : public QWidget {
  Q_OBJECT
 public:
  explicit DeferredActionsBuilder(std::function<QWidget*(QWidget* context)> builder, QWidget* parent = nullptr);
  int buildCount() const { return builds_; }
  QWidget* built() const { return built_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();

  std::function<QWidget*(QWidget*)> builder_;
  QWidget* built_ = nullptr;
  int builds_ = 0;
  bool rebuildScheduled_ = false;
};

}  // namespace kestrun
