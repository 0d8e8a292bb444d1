#pragma once
// The metric picker's desktop popover: a frameless popup under the trigger with the search field, the recent
// metrics, the grouped list and (on desktop) a side panel with the hovered metric's description. It closes
// on a click outside (the trigger counts as inside) and on Escape. The state lives in the picker's
// MetricPickerController; the popover renders it and forwards input.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/metric_catalogue/kestrun_querable_metric.h"

class QScrollArea;

namespace kestrun {

class KestrunDenseTextField;
class MetricListCanvas;
class MetricPickerController;
class ThemedLabel;
struct MetricPickerTexts;

// The search field of both picker forms: the kit's dense outlined field with a leading search glyph.
KestrunDenseTextField* makeMetricSearchField(const MetricPickerTexts& texts);

class MetricPickerPopover : public QWidget {
  Q_OBJECT
 public:
  // `onChoose` gets a tapped or Enter-chosen metric; the popover has not closed yet.
  MetricPickerPopover(MetricPickerController& controller, QWidget* trigger,
                      std::function<void(const KestrunQuerableMetric&)> onChoose, QWidget* parent);

  // Shows the popover under the trigger; `phone` gives the narrow form without the side panel.
  void open(bool phone);
  // Renders the controller's current state.
  void refresh();
  void setSelectedVariable(std::optional<std::string> variable);

  QString searchText() const;
  void setSearchText(const QString& text);
  KestrunDenseTextField* searchField() const { return search_; }
  MetricListCanvas* list() const { return list_; }
  MetricListCanvas* recentList() const { return recents_; }
  QScrollArea* scrollArea() const { return scroll_; }
  QString sidePanelText() const;
  QWidget* emptyState() const { return empty_; }
  bool isPhoneForm() const { return phone_; }

 signals:
  void opened();
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void onSearchChanged(const QString& text);
  void onHovered(int metricRow);
  void chooseEntry(const MetricListCanvas* canvas, int entryIndex);
  void showHighlight();
  void rebuildEmptyState();
  void resizeToContent();
  void placeUnderTrigger();

  MetricPickerController& controller_;
  QWidget* trigger_;
  std::function<void(const KestrunQuerableMetric&)> onChoose_;
  std::optional<std::string> selected_;
  bool phone_ = false;
  bool applyingText_ = false;
  KestrunDenseTextField* search_;
  MetricListCanvas* recents_;
  MetricListCanvas* list_;
  QScrollArea* scroll_;
  QWidget* empty_;
  QWidget* side_;
  QWidget* divider_;
  ThemedLabel* description_;
};

}  // namespace kestrun
