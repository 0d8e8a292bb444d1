#pragma once
// Shared pieces of the tile chrome, dashboard scope and AI panel tests: a recording home page controller,
// a frame for the floating panels that records where it was asked to go, and tile contents that draw the
// widget's title over a few bars.
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "core/kernel/service_container.h"
#include "dashboard_dialogs_support.h"
#include "ui/features/home/dashboard_grid/kestrun_widget_widget_factory.h"
#include "ui/features/home/dashboard_host.h"
#include "ui/features/home/managers/ai_chat_overlay_frame.h"
#include "ui/features/home/managers/overlay_manager.h"
#include "ui/kestrun_ui_library/common/scroll_controller.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun::test {

// Keeps a card as tall as its content wants at its width, up to a maximum.
class FitCardToContent : public QObject {
 public:
  FitCardToContent(QWidget* card, int maxHeight) : QObject(card), card_(card), max_(maxHeight) {
    card->installEventFilter(this);
  }
  void fit() { card_->resize(card_->width(), qBound(80, card_->layout()->totalHeightForWidth(card_->width()), max_)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == card_ && event->type() == QEvent::LayoutRequest) fit();
    return false;
  }

 private:
  QWidget* card_;
  int max_;
};

// The frame of the AI panels: a dimmed backdrop over the window and a plain card at the asked place;
// records every request.
class RecordingOverlayFrames : public AiChatOverlayFrameBuilder {
 public:
  struct Built {
    AiChatOverlayFrameOptions options;
    QPointer<QWidget> frame;
    QPointer<QWidget> content;
  };
  std::vector<Built> built;

  QWidget* build(QWidget* window, QWidget* content, const AiChatOverlayFrameOptions& o) override {
    auto* frame = new QWidget(window);
    frame->setObjectName(QStringLiteral("aiChatOverlayFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#aiChatOverlayFrame { background: rgba(0, 0, 0, 77); }"));
    frame->setGeometry(window->rect());
    auto* card = new QWidget(frame);
    card->setObjectName(QStringLiteral("aiChatOverlayCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    const bool dark = ThemeManager::instance().isDark();
    const QString border = o.highlightBorder ? (dark ? "rgba(254, 202, 202, 102)" : "rgba(194, 24, 91, 102)")
                                             : QStringLiteral("transparent");
    card->setStyleSheet(QString("#aiChatOverlayCard { background: %1; border-radius: 14px; border: 1px solid %2; }")
                            .arg(argb(appTheme().scaffoldBackground).name(), border));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, o.contentPadding.bottom());
    col->setSpacing(0);
    if (o.showHeader) {
      auto* title = new QLabel(o.title);
      title->setStyleSheet(QString("font-weight: 600; font-size: 15px; padding: 12px; color: %1;")
                               .arg(argb(appTheme().scheme.onSurface).name()));
      col->addWidget(title);
    }
    if (o.showDivider) col->addWidget(kestrunDivider());
    if (o.showHeader || o.showDivider) col->addSpacing(8);
    if (content) col->addWidget(content);
    const int width = static_cast<int>(o.width);
    const int left = o.left ? static_cast<int>(*o.left) : window->width() - static_cast<int>(o.right.value_or(0)) - width;
    card->setGeometry(left, static_cast<int>(o.top.value_or(0)), width, 80);
    (new FitCardToContent(card, static_cast<int>(o.maxHeight)))->fit();
    frame->show();
    frame->raise();
    built.push_back({o, frame, content});
    return frame;
  }
  const Built& last() const { return built.back(); }
};

// Tile contents: the title over bars of the widget's view, in a rounded card.
class FixtureTileContent : public QWidget {
 public:
  explicit FixtureTileContent(QString title) : title_(std::move(title)) { setMinimumSize(200, 140); }
  QString title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = appTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(argb(t.dividerColor), 1));
    p.setBrush(argb(t.cardColor));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(argb(t.scheme.onSurface));
    QFont f = t.text.titleMedium.font();
    f.setPixelSize(16);
    p.setFont(f);
    p.drawText(QRect(12, 8, width() - 24, 24), Qt::AlignCenter, title_);
    const double values[] = {0.35, 0.6, 0.45, 0.8, 0.55, 0.95, 0.7};
    const double n = std::size(values);
    const double area = height() - 52.0, barWidth = (width() - 32.0) / n;
    for (size_t i = 0; i < n; ++i) {
      const double h = area * values[i];
      p.fillRect(QRectF(16 + i * barWidth + 3, height() - 12 - h, barWidth - 6, h), QColor::fromRgba(0xFF4A69A6));
    }
  }

 private:
  QString title_;
};

class FixtureTileContentFactory : public KestrunWidgetWidgetFactory {
 public:
  QWidget* build(const KestrunWidgetSpecV2& spec, bool, const std::optional<std::string>&) override {
    return new FixtureTileContent(QString::fromStdString(spec.title()));
  }
};

// The home page controller as far as the views see it: state set by the test, calls recorded.
class FakeDashboardHost : public DashboardHost {
 public:
  explicit FakeDashboardHost(std::shared_ptr<AiChatOverlayFrameBuilder> frames = nullptr)
      : overlays_(std::move(frames)) {}

  std::vector<std::string> calls;
  std::optional<MenuPosition> lastCopyPosition;
  QPointer<QWidget> lastCopyChat;
  bool editing = false, loading = true, unsaved = false, inspecting = false, closed = false;
  std::optional<Dashboard> dashboard;
  std::set<int> emptyLanes;
  std::map<int, std::set<int>> emptySections;
  int reloadCount = 0;

  void setEditing(bool v) {
    editing = v;
    emit isEditingDashboardChanged(v);
  }
  void setDashboard(std::optional<Dashboard> d) {
    dashboard = std::move(d);
    emit selectedDashboardChanged();
  }

  bool isEditingDashboard() const override { return editing; }
  void setEditingDashboard(bool v) override {
    calls.push_back(std::string("setEditing:") + (v ? "true" : "false"));
    setEditing(v);
  }
  bool isLoadingDashboards() const override { return loading; }
  std::optional<Dashboard> selectedDashboard() const override { return dashboard; }
  bool hasUnsavedChanges() const override { return unsaved; }
  std::set<int> emptyLaneIndices() const override { return emptyLanes; }
  std::map<int, std::set<int>> emptySectionIndices() const override { return emptySections; }
  int widgetDataReloadCount() const override { return reloadCount; }
  bool isChartInspectActive() const override { return inspecting; }
  bool isClosed() const override { return closed; }
  std::vector<KestrunWidgetSpecV2> currentDashboardWidgets() const override {
    return dashboard ? dashboard->widgets : std::vector<KestrunWidgetSpecV2>{};
  }
  std::string selectedDashboardName() const override { return dashboard ? dashboard->name : "default"; }
  std::vector<KestrunWidgetSpecV2> getMobileListOrderedWidgets() const override { return currentDashboardWidgets(); }
  ScrollController& gridScrollController() override { return scroll_; }
  OverlayManager& overlayManager() override { return overlays_; }

  void updateWidget(const KestrunWidgetSpecV2& s, const std::string& id) override {
    calls.push_back("updateWidget:" + s.id() + ":" + id);
  }
  QFuture<void> modifyWidget(const KestrunWidgetSpecV2& s) override { return record("modifyWidget:" + s.id()); }
  QFuture<void> removeWidget(const KestrunWidgetSpecV2& s) override { return record("removeWidget:" + s.id()); }
  void copyWidget(const KestrunWidgetSpecV2& s) override { calls.push_back("copyWidget:" + s.id()); }
  QFuture<void> addAiGeneratedWidgetToLayout(const KestrunWidgetSpecV2& s, int lane, int section) override {
    return record("addAiGeneratedWidgetToLayout:" + s.id() + "@" + std::to_string(lane) + "," + std::to_string(section));
  }
  int findNextZValueForSection(int lane, int section) const override { return lane * 10 + section; }
  QFuture<void> reloadWidgetData(const KestrunWidgetSpecV2& s) override { return record("reloadWidgetData:" + s.id()); }
  void showExportWidgetDialog(const KestrunWidgetSpecV2& s) override { calls.push_back("showExportWidgetDialog:" + s.id()); }
  void reorderMobileListWidgets(int from, int to) override {
    calls.push_back("reorder:" + std::to_string(from) + ">" + std::to_string(to));
  }
  QFuture<void> toggleDashboardEditing() override { return record("toggleDashboardEditing"); }
  void openAddWidgetDialog(QWidget*, std::optional<int>, std::optional<int>, bool) override {
    calls.push_back("openAddWidgetDialog");
  }
  void addEmptyLane(std::optional<int> at) override { calls.push_back("addEmptyLane:" + std::to_string(at.value_or(-1))); }
  void removeEmptyLane(int lane) override { calls.push_back("removeEmptyLane:" + std::to_string(lane)); }
  void addEmptySection(int lane) override { calls.push_back("addEmptySection:" + std::to_string(lane)); }
  void removeEmptySection(int lane, int section) override {
    calls.push_back("removeEmptySection:" + std::to_string(lane) + "," + std::to_string(section));
  }
  // Like the controller: hands the chat to the overlay manager.
  void showCopyWithAdditionsOverlay(QWidget* context, QWidget* chat, int lane, int section,
                                    const KestrunWidgetSpecV2& source, std::optional<MenuPosition> position) override {
    calls.push_back("showCopyWithAdditionsOverlay:" + source.id() + "@" + std::to_string(lane) + "," +
                    std::to_string(section));
    lastCopyPosition = position;
    lastCopyChat = chat;
    overlays_.showCopyWithAdditionsOverlay(context, chat, lane, position, section, source);
  }
  void hideCopyWithAdditionsOverlay() override {
    calls.push_back("hideCopyWithAdditionsOverlay");
    overlays_.hideCopyWithAdditionsOverlay();
  }
  void handleChartHover(const std::string& id, double, double) override { calls.push_back("handleChartHover:" + id); }
  void addChartHoverController(const std::string& id, ChartHoverController*) override {
    calls.push_back("addChartHoverController:" + id);
  }
  void setChartInspectActiveFor(const std::string& id, bool active) override {
    calls.push_back("setChartInspectActiveFor:" + id + (active ? ":on" : ":off"));
  }

  bool called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

 private:
  QFuture<void> record(std::string call) {
    calls.push_back(std::move(call));
    return QtFuture::makeReadyFuture();
  }
  ScrollController scroll_;
  OverlayManager overlays_;
};

// Registers the fixture tile contents while alive.
struct FixtureTileContents {
  FixtureTileContents() {
    ServiceContainer::instance().put<KestrunWidgetWidgetFactory>(std::make_shared<FixtureTileContentFactory>());
  }
  ~FixtureTileContents() { ServiceContainer::instance().remove<KestrunWidgetWidgetFactory>(); }
};

inline Dashboard runnerDashboard(size_t widgetCount = 4) {
  return Dashboard("Run week", "dash-1", DashboardLayoutType::grid, realisticWidgets(widgetCount));
}

}  // namespace kestrun::test
