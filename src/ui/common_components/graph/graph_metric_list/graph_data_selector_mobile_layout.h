#pragma once
// The phone form of the chart metric selector: a one-line row (number, move, remove, name, edit) and the
// tall "Edit metric" sheet in which everything else about the series is edited. The sheet works on its own
// copy and hands every change up at once; closing it undoes nothing.
#include <QPointer>
#include <QWidget>
#include <array>

#include "ui/common_components/graph/graph_metric_list/graph_selector_form.h"

class QVBoxLayout;

namespace kestrun {

class GraphLimitEditorMobile;

// Eight swatch colours; the metric sheet offers the first six, the session graphs' threshold dialog all.
inline constexpr std::array<ArgbColor, 8> kMetricColorPalette{0xFFEF4444u, 0xFFF97316u, 0xFFEAB308u, 0xFF22C55Eu,
                                                              0xFF3B82F6u, 0xFF8B5CF6u, 0xFFEC4899u, 0xFF06B6D4u};

// A group with a tappable title that shows its controls while expanded; the owner keeps the flag.
class CollapsibleSection : public QWidget {
  Q_OBJECT
 public:
  CollapsibleSection(const QString& title, QList<QWidget*> children, bool isExpanded, std::function<void()> onToggle,
                     QWidget* parent = nullptr);
  bool isExpanded() const { return expanded_; }
  QWidget* header() const { return header_; }

 private:
  bool expanded_;
  QWidget* header_;
};

// Round colour swatches: the palette (with the metric's own colour first when it is not in it) and "More".
class MetricColorSwatches : public QWidget {
  Q_OBJECT
 public:
  MetricColorSwatches(ArgbColor selectedColor, std::vector<ArgbColor> colors, const QString& moreLabel,
                      std::function<void(ArgbColor)> onColorSelected, std::function<void()> onMoreColors,
                      QWidget* parent = nullptr);
  // Same red, green and blue; alpha is ignored.
  static bool sameColor(ArgbColor a, ArgbColor b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); }
  const std::vector<ArgbColor>& shownColors() const { return shown_; }
  int selectedIndex() const { return selected_; }

 private:
  std::vector<ArgbColor> shown_;
  int selected_ = -1;
};

// The sheet's body: the working copy of the series and the open groups.
class EditMetricBottomSheet : public QWidget {
  Q_OBJECT
 public:
  struct Inputs {
    KestrunVariable variable;
    std::vector<KestrunQuerableMetric> querableMetrics;
    std::vector<CalculationType> availableCalculationTypes;
    CoordinatesType coordinatesType = CoordinatesType::box;
    bool isChild = false;
    std::optional<KestrunTimeRange> timeRange;
    std::function<void()> onClearTimeRange;
    std::function<void()> onRemove;
    std::function<void(const KestrunVariable&)> onChanged;
  };
  EditMetricBottomSheet(Inputs inputs, GraphSelectorServicesPtr services, QWidget* parent = nullptr);

  const KestrunVariable& localVariable() const { return local_; }
  void updateVariable(const KestrunVariable& variable);
  void chooseMetric(const KestrunQuerableMetric& entry);
  void setCalculation(CalculationType type);
  void setAdvancedExpanded(bool open);
  void setVisualizationsExpanded(bool open);
  void setExtraVisualizationsExpanded(bool open);
  void setMetricSpecificSettingsExpanded(bool open);
  void showAllStyles();
  void useMetricSpecificTime();
  void clearMetricSpecificTime();
  std::vector<QString> trendLabels() const;
  GraphLimitEditorMobile* limitEditor() const { return limitEditor_; }
  void setOnClose(std::function<void()> close) { close_ = std::move(close); }

 private:
  void rebuild();
  std::vector<KestrunQuerableMetric> offeredMetrics() const;
  QWidget* sheetField(const QString& label, QWidget* control, QWidget* trailing = nullptr);
  QWidget* buildCalculate();
  QWidget* buildStyle();
  void pickMoreColors(ArgbColor current, std::function<void(ArgbColor)> onPicked);

  Inputs inputs_;
  GraphSelectorServicesPtr services_;
  KestrunVariable local_;
  bool finnish_ = false;
  bool visualizationsExpanded_ = false;
  bool extraVisualizationsExpanded_ = false;
  bool metricSpecificSettingsExpanded_ = false;
  bool advancedExpanded_ = false;
  bool showAllStyles_ = false;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  QPointer<GraphLimitEditorMobile> limitEditor_;
  std::function<void()> close_;
};

class GraphDataSelectorMobileLayout : public GraphSelectorForm {
  Q_OBJECT
 public:
  GraphDataSelectorMobileLayout(GraphDataSelectorInputs inputs, GraphDataSelectorCallbacks callbacks,
                                GraphSelectorServicesPtr services, QWidget* parent = nullptr);
  const KestrunVariable& localVariable() const { return local_; }
  QString displayName() const;
  // Opens the "Edit metric" sheet; the sheet's body while it is open.
  void showEditBottomSheet();
  EditMetricBottomSheet* sheet() const { return sheet_; }

 protected:
  void refresh() override;

 private:
  void fromSheet(const KestrunVariable& variable);

  KestrunVariable local_;
  QVBoxLayout* column_;
  QWidget* row_ = nullptr;
  QPointer<EditMetricBottomSheet> sheet_;
};

}  // namespace kestrun
