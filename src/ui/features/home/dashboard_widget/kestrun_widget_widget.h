#pragma once
// The tile of one dashboard widget: finds or creates the widget's data controller under its tag (the widget
// id unless a tag is given), frames the widget in the adaptive card with its title as a one-line header, and
// puts the content area inside, wrapped so that scrolling hands over to the dashboard. The controller
// outlives the tile; the tile never removes it. Views without a controller (samples, recent records, note,
// markdown) are the bare content area; performance and readiness get the card but no header.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

class AbstractKestrunWidgetController;
class DashboardHost;
class KestrunText;
class KestrunWidgetContentV2;
class ScrollController;
class ScrollHandoffToPrimary;

// The tile's current specification; an update notifies only when it differs by value.
class WidgetTileNotifier : public QObject {
  Q_OBJECT
 public:
  explicit WidgetTileNotifier(KestrunWidgetSpecV2 spec, QObject* parent = nullptr)
      : QObject(parent), spec_(std::move(spec)) {}
  const KestrunWidgetSpecV2& spec() const { return spec_; }
  void updateWidget(const KestrunWidgetSpecV2& spec) {
    if (spec == spec_) return;
    spec_ = spec;
    emit changed();
  }

 signals:
  void changed();

 private:
  KestrunWidgetSpecV2 spec_;
};

// The data controller of the specification's view under `tag`, found or created (a controller of another
// kind under the tag is replaced); none for the views without one.
std::shared_ptr<AbstractKestrunWidgetController> getTileController(const KestrunWidgetSpecV2& spec, const std::string& tag);

// The home page controller the tiles and contents answer to: the nearest dashboard scope's, else the one
// registered in the service container; null when there is none.
DashboardHost* findDashboardHost(const QWidget* context);

class KestrunWidgetWidget : public QWidget {
  Q_OBJECT
 public:
  KestrunWidgetWidget(const KestrunWidgetSpecV2& spec, bool isFullScreen = false,
                      std::optional<std::string> controllerTag = std::nullopt, QWidget* parent = nullptr);
  ~KestrunWidgetWidget() override;

  // New inputs: a specification that differs by value rebuilds the tile; an equal one changes nothing.
  void setSpec(const KestrunWidgetSpecV2& spec);
  WidgetTileNotifier* tileNotifier() const { return notifier_; }
  const KestrunWidgetSpecV2& spec() const { return notifier_->spec(); }
  bool isFullScreen() const { return fullScreen_; }
  std::string controllerTagOrId() const;

  // Built on first polish (once the tile sits in its page); callable earlier.
  void ensureBuilt();
  std::shared_ptr<AbstractKestrunWidgetController> controller() const { return controller_; }
  bool hasCard() const { return card_ != nullptr; }
  bool isHeaderShown() const;
  QString headerText() const;
  KestrunWidgetContentV2* contentArea() const { return content_; }
  ScrollHandoffToPrimary* handoff() const { return handoff_; }
  // The dashboard's scroll view the hand-off moves: none in full screen or without a home page controller.
  ScrollController* parentScrollController() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuild();
  void refreshHeader();

  WidgetTileNotifier* notifier_;
  bool fullScreen_;
  std::optional<std::string> tag_;
  bool built_ = false;
  std::shared_ptr<AbstractKestrunWidgetController> controller_;
  QPointer<QWidget> body_;
  QWidget* card_ = nullptr;
  KestrunText* header_ = nullptr;
  KestrunWidgetContentV2* content_ = nullptr;
  ScrollHandoffToPrimary* handoff_ = nullptr;
  QMetaObject::Connection headerConnection_;
};

// Registers the tiles as the home page's tile factory (the dashboard grid, lanes and phone list build them).
void registerDashboardWidgetTiles();

}  // namespace kestrun
