// Screenshots of the shared display pieces with realistic data in both themes, at a desktop and a phone
// width: cards, the template card at several heights, stat cards, and the small pieces and editors.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/features/training/model/training_session.h"
#include "display_pieces_support.h"
#include "support/gallery_shots.h"
#include "ui/features/training/components/cards/training_session_cards.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/crumb_trail_map/crumb_trail_map.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/kestrun_widgets/recent_cards/recent_cards.h"
#include "ui/kestrun_ui_library/kestrun_widgets/stat_card/query_value_widget.h"
#include "ui/kestrun_ui_library/kestrun_widgets/status/kestrun_error_state.h"
#include "ui/kestrun_ui_library/kestrun_widgets/template_card/training_session_template_widget.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/bar_list/kestrun_bar_row_list.h"
#include "ui/shared/data_display/labeled_data.h"
#include "ui/shared/data_display/small_data_pieces.h"
#include "ui/shared/widget_editor/kestrun_widget_time_range_picker_with_settings.h"
#include "ui/shared/widget_editor/widget_header_editor.h"
#include "ui/shared/widgets/column_chip.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

struct GalleryVariant {
  int width;
  bool dark;
  QString tag() const { return QString("%1_%2").arg(dark ? "dark" : "light").arg(width >= 850 ? "desktop" : "phone"); }
  bool phone() const { return width < 850; }
};
const GalleryVariant kGalleryVariants[] = {{1200, false}, {1200, true}, {390, false}, {390, true}};

// A titled block of fixed height (0: its own height).
QWidget* labelled(const QString& title, QWidget* content, int height = 0) {
  auto* box = new QWidget();
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  col->addWidget(new ThemedLabel(title, [] { return appTheme().text.labelLarge.withColor(appTheme().scheme.onSurfaceVariant); }));
  if (height > 0) content->setFixedHeight(height);
  col->addWidget(content);
  return box;
}

// A stat card sits in a dashboard tile's card.
QWidget* inTile(QWidget* content) { return new KestrunCard(content); }

QWidget* rowOf(std::initializer_list<QWidget*> widgets, int spacing = 8) {
  auto* row = new QWidget();
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (auto* w : widgets) l->addWidget(w);
  l->addStretch(1);
  return row;
}

// Wrapping rows need the height for the page's width, not the unwrapped size hint.
int pageHeight(QWidget* window, int width) {
  QLayout* l = window->layout();
  const int wrapped = l && l->hasHeightForWidth() ? l->totalHeightForWidth(width) : 0;
  return std::max(window->sizeHint().height(), wrapped);
}

// A window in the variant's theme; build the blocks after it so they start in that theme.
std::unique_ptr<QWidget> galleryWindow(const GalleryVariant& v) {
  auto window = makeWindow(v.width, 900, v.dark);
  window->setAutoFillBackground(true);
  return window;
}

// The blocks in two columns on a desktop width, one column on a phone.
void layOut(QWidget* window, const GalleryVariant& v, const std::vector<QWidget*>& blocks) {
  auto* grid = new QGridLayout(window);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(16);
  const int columns = v.phone() ? 1 : 2;
  for (size_t i = 0; i < blocks.size(); ++i)
    grid->addWidget(blocks[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns, Qt::AlignTop);
  grid->setRowStretch(static_cast<int>(blocks.size() + 1) / columns + 1, 1);
  window->resize(v.width, std::max(window->sizeHint().height(), 400));
  window->show();
  drain();
  // Views that switch to their phone metrics once shown change their size hints: settle first.
  for (int i = 0; i < 3; ++i) {
    window->resize(v.width, pageHeight(window, v.width));
    drain();
  }
}

TrainingSession sessionOfTheWeek() {
  TrainingSession s("s-0618", "running", "garmin", DateTime::local(2025, 6, 18), DateTime::local(2025, 6, 18, 6, 30),
                    DateTime::local(2025, 6, 18, 7, 32, 5), std::chrono::seconds(3725));
  s.totalDistance = 12345.6;
  s.distanceUnits = "m";
  s.hrAverage = 148;
  return s;
}

TEST(DisplayPiecesGallery, CardsStatCardsAndSessionCard) {
  setReduceMotionOverride(true);
  for (const GalleryVariant& v : kGalleryVariants) {
    auto page = galleryWindow(v);
    auto* run = new TrainingCardWidget({runCard("a")}, 1, [](const TrainingCardData&) {});
    auto* ride = new TrainingCardWidget({rideCard("b")}, 1, [](const TrainingCardData&) {});
    auto* yoga = new TrainingCardWidget({yogaCard("c")}, 1, [](const TrainingCardData&) {});
    auto* list = new TrainingCardWidget({runCard("a"), rideCard("b"), yogaCard("c")}, 3, [](const TrainingCardData&) {});
    auto* stat100 = new QueryValueWidget({42195.0, "training.distance", "Distance", 7, false});
    auto* stat400 = new QueryValueWidget({3725.0, "garmin.training.hr_zone_2", "Zone 2", 1, false});
    auto* empty = new QueryValueWidget({std::nullopt, "training.distance", "Distance", 0, false});
    layOut(page.get(), v, {labelled("Running", run, 230), labelled("Cycling", ride, 230), labelled("Yoga", yoga, 230),
                           labelled("Recent training list", list, 190), labelled("Sleep", new SleepCardWidget(nightCard()), 230),
                           labelled("Session card", new TrainingSessionCard(sessionOfTheWeek())),
                           labelled("Stat card, 100 high", inTile(stat100), 100), labelled("Stat card, 400 high", inTile(stat400), 400),
                           labelled("Stat card without data", inTile(empty), 140)});
    EXPECT_EQ(run->form(), TrainingCardWidget::Form::single);
    EXPECT_EQ(list->rows().size(), 3u);
    EXPECT_EQ(stat100->valueHeightLimit(), 32);
    EXPECT_EQ(stat400->valueHeightLimit(), 96);
    EXPECT_GT(run->summaryCard()->shownStatCells(), 0);
    saveGrab(page.get(), "display_pieces_cards_" + v.tag());
  }
}

TEST(DisplayPiecesGallery, TemplateCardAtItsHeights) {
  setReduceMotionOverride(true);
  for (const GalleryVariant& v : kGalleryVariants) {
    auto page = galleryWindow(v);
    auto* t100 = new TrainingSessionTemplateWidget(intervalTemplateData(), {"t1", true}, true);
    auto* t200 = new TrainingSessionTemplateWidget(intervalTemplateData(), {"t1", true}, true);
    auto* tall = new TrainingSessionTemplateWidget(intervalTemplateData(), {"t1", true}, true);
    tall->setUnboundedHeight(true);
    auto* expanded = new TrainingSessionTemplateWidget(intervalTemplateData(), {"t1"}, false);
    auto* collapsed = new TrainingSessionTemplateWidget(intervalTemplateData(), {"t1", true}, false);
    layOut(page.get(), v, {labelled("Tile, 100 high", t100, 100), labelled("Tile, 200 high", t200, 200),
                           labelled("Tile, unbounded", tall), labelled("Full card, expanded", expanded),
                           labelled("Embedded full card, collapsed", collapsed)});
    expanded->toggleExpanded();
    for (int i = 0; i < 3; ++i) {
      drain();
      page->resize(v.width, pageHeight(page.get(), v.width));
    }
    drain();
    EXPECT_EQ(t100->tileLayout().stripHeight, 44);
    EXPECT_TRUE(t200->tileLayout().showChips);
    EXPECT_EQ(tall->tileLayout().stripHeight, 60);
    EXPECT_TRUE(expanded->isExpanded());
    saveGrab(page.get(), "display_pieces_template_" + v.tag());
  }
}

TEST(DisplayPiecesGallery, SmallPiecesAndEditors) {
  setReduceMotionOverride(true);
  FakeClock clock(DateTime::local(2025, 6, 18, 12, 0));
  for (const GalleryVariant& v : kGalleryVariants) {
    auto page = galleryWindow(v);
    auto* bars = new KestrunBarRowList(zoneRows(), 160);
    auto* labelledValues = rowOf({new LabeledData("duration", "01:02:05"), new LabeledData("hr avg", "148"),
                                  new LabeledData("distance", "12.3 km"), new CompactLabeledData("Ascent", "142", QString("m")),
                                  new CompactLabeledData("Score", "84")},
                                 12);
    auto* chips = new QWidget();
    auto* chipCol = new QVBoxLayout(chips);
    chipCol->setContentsMargins(0, 0, 0, 0);
    chipCol->addWidget(rowOf({new IntegrationChip("garmin"), new IntegrationChip("oura"), new IntegrationChip("x", QString("Apple")),
                              new OutlinedText("Long run", QColor(0x22C55E)), new OutlinedText("Race", QColor(0xEF4444))}));
    chipCol->addWidget(rowOf({new ColumnChip("Start time", QString("training.start_time"), {}, true),
                              new ColumnChip("Distance", QString("training.distance"), [] {}),
                              new ColumnChip("Sleep score", QString("sleep.sleep_score"), [] {}), new ColumnChip("Notes")}));
    auto* zoom = new QWidget();
    zoom->setAutoFillBackground(true);
    QPalette dark = zoom->palette();
    dark.setColor(QPalette::Window, QColor(30, 41, 59, 220));
    zoom->setPalette(dark);
    auto* zl = new QHBoxLayout(zoom);
    zl->setContentsMargins(4, 4, 4, 4);
    zl->addWidget(new MapZoomButton(0xE1B7, [] {}, 6));
    zl->addWidget(new MapZoomButton(0xE1B6, [] {}, 6));
    chipCol->addWidget(rowOf({zoom}));
    auto* errors = new QWidget();
    auto* el = new QGridLayout(errors);
    el->setContentsMargins(0, 0, 0, 0);
    el->addWidget(new KestrunErrorText("Failed to load template."), 0, 0);
    el->addWidget(new KestrunErrorState("Samples are still syncing.", KestrunErrorStateLayout::section,
                                        KestrunNoticeSeverity::warning),
                  0, 1);
    el->addWidget(new KestrunErrorState("No data in this range.", KestrunErrorStateLayout::section, KestrunNoticeSeverity::info), 1, 0);
    el->addWidget(new KestrunErrorState("Template saved.", KestrunErrorStateLayout::section, KestrunNoticeSeverity::success), 1, 1);
    auto* editor = new WidgetHeaderEditor(statCardSpec("Weekly distance"), [](const KestrunWidgetSpecV2&) {});
    auto* picker = new KestrunWidgetTimeRangePickerWithSettings(
        {DateTime::local(2025, 6, 1), DateTime::local(2025, 6, 18), KestrunTimeRangeQuickSelection::custom},
        [](const KestrunTimeRange&) {}, &clock);
    layOut(page.get(), v, {labelled("Heart-rate zones (row 3 hovered)", bars), labelled("Labelled values", labelledValues),
                           labelled("Chips", chips), labelled("Error states", errors), labelled("Header editor", editor),
                           labelled("Time range", picker), labelled("Note", new NoteWidget("Taper week: keep the intensity, halve the volume."))});
    // The pointer over row 3 (sent directly: the tall page reaches past the offscreen screen).
    const QPointF over = bars->rowRect(2).center();
    QMouseEvent move(QEvent::MouseMove, over, bars->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bars, &move);
    drain();
    EXPECT_EQ(bars->hoveredIndex(), 2);
    saveGrab(page.get(), "display_pieces_small_" + v.tag());
  }
}

}  // namespace
}  // namespace kestrun
