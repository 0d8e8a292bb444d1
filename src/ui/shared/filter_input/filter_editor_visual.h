#pragma once
// The form that builds one filter: a metric from the catalogue, one of the six comparisons and a value
// field with paged value suggestions. The visual mode of the filter editor, which hands it the filter being
// edited and takes every filter it builds.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/data/filter/filter_form.h"
#include "core/metric_catalogue/kestrun_querable_metric.h"
#include "ui/shared/filter_input/filter_editor_services.h"

namespace kestrun {

class AnimatedReveal;
class FilterOptionsPanel;
class KestrunDenseTextField;
class KestrunDropdownButton;
class KestrunIconButton;
class KestrunTextButton;
class QuerableMetricsDropdown2;

class FilterEditorVisual : public QWidget {
  Q_OBJECT
 public:
  // `width`: the room for the form (≤ 0: 600). The parent decides the phone or desktop arrangement.
  FilterEditorVisual(std::optional<KestrunFilter> filter, std::function<void(const KestrunFilter&)> onFilterCreated,
                     double width, FilterEditorServices services = {}, QWidget* parent = nullptr);
  ~FilterEditorVisual() override;

  // The host's new filter: cleared when it goes away, filled when another one (by id) comes.
  void setFilter(std::optional<KestrunFilter> filter);
  // The filter the form describes now, or none; no side effects.
  std::optional<KestrunFilter> buildDraftFilter() const;

  // What the controls do, for the host and for tests.
  void selectMetric(const KestrunQuerableMetric& metric);
  void selectComparison(QuerableItemFilterComparison comparison);
  void selectSuggestion(const std::string& value);
  void loadMoreSuggestions();
  void validateAndCreateFilter();
  bool canAddFilter() const;

  const std::optional<KestrunQuerableMetric>& selectedMetric() const { return metric_; }
  std::optional<QuerableItemFilterComparison> selectedComparison() const { return comparison_; }
  QString valueText() const;
  QString validationError() const { return error_; }
  const FilterSuggestionPages& suggestions() const { return pages_; }
  bool isLoadingSuggestions() const { return loading_; }
  int selectedSuggestionIndex() const { return highlighted_; }
  bool isPhoneLayout() const { return phone_; }

  KestrunDenseTextField* valueField() const { return field_; }
  KestrunDropdownButton* comparisonDropdown() const { return comparisonBox_; }
  QuerableMetricsDropdown2* metricPicker() const { return picker_; }
  AnimatedReveal* addButton() const { return addReveal_; }
  FilterOptionsPanel* valuePanel() const { return panel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void rebuildComparison();
  void rebuildValueField();
  void populateFromFilter(const std::optional<KestrunFilter>& filter);
  void clearForm();
  void loadSuggestions(const std::string& metric);
  void onValueTextChanged(const QString& text);
  void setValueText(const QString& text);
  void refreshPanel();
  void refreshAddButton();

  std::optional<KestrunFilter> filter_;
  std::function<void(const KestrunFilter&)> onFilterCreated_;
  double width_;
  FilterEditorServices services_;
  bool phone_;

  std::optional<KestrunQuerableMetric> metric_;
  std::optional<QuerableItemFilterComparison> comparison_ = QuerableItemFilterComparison::moreThan;
  FilterSuggestionPages pages_;
  bool loading_ = false;
  int highlighted_ = -1;
  QString error_;
  QString text_;
  bool fieldFocused_ = false;
  int lookupGeneration_ = 0;
  bool fieldIsList_ = false;

  QuerableMetricsDropdown2* picker_ = nullptr;
  QWidget* comparisonSlot_ = nullptr;
  KestrunDropdownButton* comparisonBox_ = nullptr;
  QWidget* valueColumn_ = nullptr;
  KestrunDenseTextField* field_ = nullptr;
  FilterOptionsPanel* panel_ = nullptr;
  KestrunTextButton* loadMore_ = nullptr;
  QWidget* spinner_ = nullptr;
  KestrunIconButton* addIcon_ = nullptr;
  AnimatedReveal* addReveal_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrun
