#pragma once
// The content of a dashboard tile with the "readiness" view: today's readiness as a ring with the score, the
// level and its advice and, as far as the tile's height allows, the four factor bars, a note on limited data
// and the first insight. It loads once when created; it has no controls.
#include <QWidget>
#include <functional>
#include <optional>

#include "core/features/wellness/readiness/models/readiness_models.h"

template <class T>
class QFutureWatcher;

namespace kestrun {

class KestrunIconSvgAnimated;

// Which sections fit a tile of `width` by `height` (absent: unbounded).
struct ReadinessWidgetLayout {
  bool compact = false;  // narrower than 220
  int ringSize = 60;     // 48 when compact
  int recommendationLines = 2;
  bool factors = false;
  bool limitedDataNote = false;
  bool insight = false;
  bool centred = true;  // no section below the header
  bool operator==(const ReadinessWidgetLayout&) const = default;
};
ReadinessWidgetLayout readinessWidgetLayout(const ReadinessScore& score, int width, std::optional<int> height);

// The level's colour: light scheme or dark.
QColor readinessLevelColor(ReadinessLevel level, bool dark);
// The level's name in the active texts of `context`.
QString readinessLevelLabel(ReadinessLevel level, const QWidget* context);

class ReadinessWidgetContent : public QWidget {
  Q_OBJECT
 public:
  // Runs on a worker thread and answers today's score or throws.
  using Loader = std::function<ReadinessScore()>;

  // Today's score from the registered stores (calculateReadiness at the app clock's now).
  explicit ReadinessWidgetContent(QWidget* parent = nullptr);
  explicit ReadinessWidgetContent(Loader loader, QWidget* parent = nullptr);
  ~ReadinessWidgetContent() override;

  bool isLoading() const { return loading_; }
  bool hasFailed() const { return failed_; }
  const std::optional<ReadinessScore>& score() const { return score_; }
  ReadinessWidgetLayout currentLayout() const;

  QSize sizeHint() const override { return {300, 200}; }

 signals:
  void loadFinished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void load();
  void finishLoad();
  void paintScore(QPainter& p, const ReadinessScore& score);
  void paintNoData(QPainter& p);

  Loader loader_;
  bool loading_ = true;
  bool failed_ = false;
  std::optional<ReadinessScore> score_;
  KestrunIconSvgAnimated* spinner_ = nullptr;
  QFutureWatcher<ReadinessScore>* watcher_ = nullptr;
};

// The factory of the tile host: the content for a widget specification whose view is "readiness".
QWidget* createReadinessWidgetContent(QWidget* parent = nullptr);

}  // namespace kestrun
