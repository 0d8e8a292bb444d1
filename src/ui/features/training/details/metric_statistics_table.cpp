#include "ui/features/training/details/metric_statistics_table.h"

#include <QFrame>
#include <QGridLayout>

#include "core/features/training/session_details/session_details_figures.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

MetricStatisticsTable::MetricStatisticsTable(const TrainingSession& session, bool miles, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("metricStatisticsTable"));
  const auto rows = statisticRows(session, miles);
  rows_ = int(rows.size());
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  if (rows.empty()) return;
  const int stretch[] = {25, 15, 15, 15, 12};
  for (int c = 0; c < 5; ++c) grid->setColumnStretch(c, stretch[c]);
  const auto cell = [](const QString& text, bool bold, bool header) {
    auto* t = new KestrunText(text, [bold] {
      auto s = appTheme().text.bodyMedium;
      return bold ? s.withWeight(600) : s;
    });
    t->setContentsMargins(8, 6, 8, 6);
    if (header) {
      t->setAutoFillBackground(true);
      QPalette p = t->palette();
      p.setColor(QPalette::Window, argb(appTheme().scheme.surfaceContainerHigh));
      t->setPalette(p);
    }
    return t;
  };
  const QString header[] = {"", "Min", "Max", "Avg", ""};
  for (int c = 0; c < 5; ++c) grid->addWidget(cell(header[c], true, true), 0, c);
  int r = 1;
  for (const auto& row : rows) {
    const QString texts[] = {row.label, row.min, row.max, row.avg, row.unit};
    for (int c = 0; c < 5; ++c) grid->addWidget(cell(texts[c], c == 0, false), r, c);
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(argb(appTheme().dividerColor).name(QColor::HexArgb)));
    grid->addWidget(line, r + 1, 0, 1, 5);
    r += 2;
  }
}

}  // namespace kestrun
