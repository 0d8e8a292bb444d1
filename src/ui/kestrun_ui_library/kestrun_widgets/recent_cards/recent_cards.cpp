#include "ui/kestrun_ui_library/kestrun_widgets/recent_cards/recent_cards.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/common/tap_target.h"
#include "ui/kestrun_ui_library/crumb_trail_map/crumb_trail_map.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::vector<RecentSummaryStat> summaryStats(const std::vector<SummaryCardStat>& stats) {
  std::vector<RecentSummaryStat> out;
  for (const auto& s : stats) out.push_back({qs(s.label), qs(s.value), {}});
  return out;
}

TextStyle mutedBody() { return appTheme().text.bodyMedium.withColor(appTheme().scheme.onSurfaceVariant); }

// One tappable row of the list card.
QWidget* trainingCardRow(const TrainingCardData& card, std::function<void()> onTap) {
  auto* row = new TapTarget(std::move(onTap));
  row->setObjectName(QStringLiteral("trainingCardRow"));
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 6, 0, 6);
  l->setSpacing(6);
  l->addWidget(new GlyphLabel(trainingCardSportIcon(trainingCardSportGroup(card.sportType)), 16));
  l->addWidget(new ThemedLabel(qs(formatTrainingCardSportType(card.sportType)), [] { return appTheme().text.bodyMedium; }));
  const auto dot = [] { return new ThemedLabel(QStringLiteral("\u00B7"), mutedBody); };
  l->addWidget(dot());
  l->addWidget(new ThemedLabel(qs(formatTrainingCardDuration(card.duration)), [] { return appTheme().text.bodyMedium; }));
  if (card.distance)
    if (auto distance = formatTrainingCardDistance(*card.distance)) {
      l->addWidget(dot());
      l->addWidget(new ThemedLabel(qs(*distance), [] { return appTheme().text.bodyMedium; }));
    }
  l->addStretch(1);
  return row;
}

}  // namespace

char32_t trainingCardSportIcon(TrainingCardSportGroup group) {
  switch (group) {
    case TrainingCardSportGroup::running: return 0xE3B9;   // footprints
    case TrainingCardSportGroup::cycling: return 0xE1D2;   // bike
    case TrainingCardSportGroup::swimming: return 0xE283;  // waves
    case TrainingCardSportGroup::walking: return 0xE231;   // mountain
    case TrainingCardSportGroup::strength: return 0xE3A1;  // dumbbell
    case TrainingCardSportGroup::other: break;
  }
  return glyph::activity;
}

TrainingCardWidget::TrainingCardWidget(std::vector<TrainingCardData> cards, int maxSessions,
                                       std::function<void(const TrainingCardData&)> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (maxSessions >= 0 && cards.size() > static_cast<size_t>(maxSessions)) cards.resize(static_cast<size_t>(maxSessions));
  KestrunCardOptions frame;
  frame.padding = 16;
  if (cards.empty()) {
    form_ = Form::empty;
    auto* text = new ThemedLabel(QStringLiteral("No recent training sessions"), mutedBody);
    text->setAlignment(Qt::AlignCenter);
    outer->addWidget(new KestrunCard(text, frame));
    return;
  }
  if (cards.size() == 1) {
    form_ = Form::single;
    const TrainingCardData card = cards.front();
    RecentSummaryCardData d;
    d.icon = trainingCardSportIcon(trainingCardSportGroup(card.sportType));
    d.title = qs(formatTrainingCardSportType(card.sportType));
    d.subtitle = qs(formatRecentCardDate(card.startTime));
    d.value = qs(formatTrainingCardDuration(card.duration));
    d.valueLabel = QStringLiteral("Duration");
    d.trailing = qs(trainingCardSourceName(card.integration).value_or(""));
    d.stats = summaryStats(trainingCardStats(card));
    if (onTap_) d.onTap = [this, card] { tapped(card); };
    summary_ = new RecentSummaryCard(std::move(d));
    outer->addWidget(summary_);
    return;
  }
  form_ = Form::list;
  auto* content = new QWidget();
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addWidget(new ThemedLabel(QStringLiteral("Recent Training (%1 sessions)").arg(cards.size()),
                                 [] { return appTheme().text.titleMedium; }));
  for (const auto& card : cards) {
    auto* row = trainingCardRow(card, [this, card] { tapped(card); });
    rows_.push_back(row);
    col->addWidget(row);
  }
  col->addStretch(1);
  outer->addWidget(new KestrunCard(content, frame));
}

void TrainingCardWidget::setUnboundedHeight(bool unbounded) {
  if (summary_) summary_->setUnboundedHeight(unbounded);
}

void TrainingCardWidget::tapped(const TrainingCardData& card) {
  if (!onTap_) return;
  try {
    onTap_(card);
  } catch (const std::exception& e) {
    LogManager::logger().error("Opening a training session failed", std::string(e.what()));
  } catch (...) {
    LogManager::logger().error("Opening a training session failed");
  }
}

SleepCardWidget::SleepCardWidget(SleepCardData data, QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  RecentSummaryCardData d;
  d.icon = 0xE11E;  // moon
  d.title = QStringLiteral("Sleep");
  d.subtitle = qs(formatRecentCardDate(data.date));
  d.value = qs(formatSleepCardDuration(data.duration));
  d.valueLabel = QStringLiteral("Time asleep");
  d.trailing = qs(trainingCardSourceName(data.integration).value_or(""));
  d.stats = summaryStats(sleepCardStats(data));
  summary_ = new RecentSummaryCard(std::move(d));
  outer->addWidget(summary_);
}

void SleepCardWidget::setUnboundedHeight(bool unbounded) { summary_->setUnboundedHeight(unbounded); }

}  // namespace kestrun
