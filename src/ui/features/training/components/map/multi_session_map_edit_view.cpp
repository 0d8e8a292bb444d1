#include "ui/features/training/components/map/multi_session_map_edit_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/widget_spec/widget_query_scope.h"
#include "ui/features/training/components/map/multi_session_map_with_query_controller.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/widget_editor/filter_input_factory.h"
#include "ui/shared/widget_editor/kestrun_widget_time_range_picker_with_settings.h"
#include "ui/shared/widget_editor/widget_header_editor.h"

namespace kestrun {
namespace {

struct ModeChoice {
  MapColoringMode mode;
  const char* label;
};
constexpr ModeChoice kModes[] = {{MapColoringMode::sportType, "Sport type"},
                                 {MapColoringMode::tag, "Tag"},
                                 {MapColoringMode::uniquePerSession, "Unique color per session"},
                                 {MapColoringMode::cluster, "Route cluster / similarity"}};

QLabel* sectionTitle(const QString& text) {
  auto* label = new QLabel(text);
  const TextStyle style = appTheme().text.titleSmall;
  label->setFont(style.font());
  label->setStyleSheet(QStringLiteral("color: %1;").arg(argb(appTheme().scheme.onSurface).name()));
  return label;
}

// One row of "Color routes by": the mark of the current mode (or the same width empty) and the label.
class ModeRow : public QWidget {
 public:
  ModeRow(const QString& label, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 8, 8, 8);
    h->setSpacing(12);
    mark_ = new GlyphLabel(glyph::check, 18, argb(appTheme().scheme.primary));
    mark_->setFixedSize(18, 18);
    h->addWidget(mark_);
    auto* text = new QLabel(label);
    text->setFont(appTheme().text.bodyMedium.font());
    h->addWidget(text, 1);
    setCursor(Qt::PointingHandCursor);
  }
  void setCurrent(bool current) {
    current_ = current;
    // Keeps its width when hidden, so every label starts at the same place.
    QSizePolicy policy = mark_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    mark_->setSizePolicy(policy);
    mark_->setVisible(current);
  }
  bool isCurrent() const { return current_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
  GlyphLabel* mark_;
  bool current_ = false;
};

}  // namespace

MultiSessionMapEditView::MultiSessionMapEditView(KestrunWidgetSpecV2 spec, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), onChanged_(std::move(onChanged)) {
  const WidgetQueryScope scope = resolveWidgetQueryScope(spec_);
  filters_ = scope.filters;
  timeRange_ = scope.timeRange;
  mapOptions_ = TrainingSessionMapConfiguration::fromSpec(spec_);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget;
  page->setMaximumWidth(600);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setSpacing(12);

  header_ = new WidgetHeaderEditor(spec_, [this](const KestrunWidgetSpecV2& s) {
    spec_ = s;
    if (onChanged_) onChanged_(s);
  });
  column->addWidget(header_);

  column->addWidget(sectionTitle(QStringLiteral("Filters")));
  filterHolder_ = createFilterInput(filters_, [this](const std::vector<KestrunFilter>& filters) {
    filters_ = filters;
    saveFilters();
  });
  if (filterHolder_) column->addWidget(filterHolder_);

  column->addWidget(sectionTitle(QStringLiteral("Time Range")));
  picker_ = new KestrunWidgetTimeRangePickerWithSettings(timeRange_, [this](const KestrunTimeRange& range) {
    timeRange_ = range;
    saveTimeRange();
  });
  column->addWidget(picker_);

  column->addWidget(sectionTitle(QStringLiteral("Color routes by")));
  for (const auto& choice : kModes) {
    const MapColoringMode mode = choice.mode;
    auto* row = new ModeRow(QString::fromUtf8(choice.label), [this, mode] { chooseMode(mode); });
    row->setObjectName(QStringLiteral("mode_") + QString::fromUtf8(choice.label));
    modeRows_.push_back(row);
    column->addWidget(row);
  }
  column->addStretch();
  refreshModeRows();
}

QWidget* MultiSessionMapEditView::modeRow(MapColoringMode mode) const {
  return modeRows_.at(static_cast<size_t>(mode));
}

void MultiSessionMapEditView::refreshModeRows() {
  for (size_t i = 0; i < modeRows_.size(); ++i)
    static_cast<ModeRow*>(modeRows_[i])->setCurrent(static_cast<size_t>(mapOptions_.coloringMode) == i);
}

void MultiSessionMapEditView::chooseMode(MapColoringMode mode) {
  if (mode == mapOptions_.coloringMode) return;
  mapOptions_ = mapOptions_.copyWith(mode);
  refreshModeRows();
  saveMapOptions();
}

void MultiSessionMapEditView::setSpec(const KestrunWidgetSpecV2& spec) {
  if (spec.id() == spec_.id() && spec == spec_) return;
  spec_ = spec;
  if (header_) header_->setSpec(spec);
  std::shared_ptr<MultiSessionMapWithQueryController> controller;
  try {
    controller = getWidgetController<MultiSessionMapWithQueryController>(spec.id());
  } catch (const std::exception&) {
    return;  // the preview registers it; without one the editor keeps its own state
  }
  filters_ = controller->filters();
  timeRange_ = KestrunTimeRange::fromDateTimeRange(controller->dateRange());
  mapOptions_ = controller->mapConfiguration();
  if (picker_) picker_->setTimeRange(timeRange_);
  refreshModeRows();
}

void MultiSessionMapEditView::saveFilters() {
  spec_ = applyWidgetQueryScope(spec_, filters_, std::nullopt);
  if (onChanged_) onChanged_(spec_);
}

void MultiSessionMapEditView::saveTimeRange() {
  spec_ = applyWidgetQueryScope(spec_, std::nullopt, timeRange_);
  if (onChanged_) onChanged_(spec_);
}

void MultiSessionMapEditView::saveMapOptions() {
  auto presentation = std::make_shared<SessionMapPresentation>();
  presentation->coloringMode = mapOptions_.coloringMode;
  presentation->useDBScan = mapOptions_.useDBScan;
  presentation->dbscanEpsilonInMeters = mapOptions_.dbscanEpsilonInMeters;
  presentation->dbscanMinPoints = mapOptions_.dbscanMinPoints;
  presentation->useRouteSimilarity = mapOptions_.useRouteSimilarity;
  presentation->routeStrokeWidth = mapOptions_.routeStrokeWidth;
  presentation->maxItems = mapOptions_.maxItems;
  KestrunWidgetSpecV2::Changes changes;
  changes.presentation = presentation;
  spec_ = spec_.copyWith(changes);
  if (onChanged_) onChanged_(spec_);
}

}  // namespace kestrun
