#pragma once
// What an empty dashboard shows: the host's content (its AI widget creator) when it gives one, else the
// message and one button: "+ Add Lane" when adding a lane is possible, "Add widget" otherwise.
#include <QWidget>
#include <functional>

namespace kestrun {

class EmptyDashboardState : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::function<QWidget*()> contentBuilder;  // optional
    std::function<void()> onAddWidget;         // optional
    std::function<void()> onAddLane;           // optional
    QString message;
    QString addWidgetLabel = QStringLiteral("Add widget");
    QString addLaneLabel = QStringLiteral("+ Add Lane");
  };
  explicit EmptyDashboardState(Options options, QWidget* parent = nullptr);

  QWidget* button() const { return button_; }

 private:
  QWidget* button_ = nullptr;
};

}  // namespace kestrun
