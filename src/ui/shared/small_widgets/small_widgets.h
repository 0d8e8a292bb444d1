#pragma once
// Small widgets many screens share: the sport icon, the adaptive card, the dense list tile, the help
// glyph, the "calculated by Kestrun" badge, the monospace filter chip and the settings-page frame.
#include <QWidget>

class QPainter;
#include <functional>
#include <optional>

#include "core/features/planning/templates/workout_type.h"

namespace kestrun {

class SportTypeIcon : public QWidget {
  Q_OBJECT
 public:
  SportTypeIcon(WorkoutType type, double size = 16, QWidget* parent = nullptr);
  static QColor getDefaultColor(WorkoutType type);
  static char32_t glyphFor(WorkoutType type);
};

class KestrunAdaptiveCard : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::optional<double> width;
    std::optional<double> padding;
    double margin = 0;
    bool highlightOnHover = false;
    bool dashboardStyleOnMobile = false;
  };
  KestrunAdaptiveCard(QWidget* child, Options options, QWidget* parent = nullptr);
  bool isDashboardStyle() const { return dashboard_; }
  double contentPadding() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void rebuild();
  QWidget* child_;
  Options o_;
  bool dashboard_ = false;
  QWidget* frame_ = nullptr;
};

class KestrunListTile : public QWidget {
  Q_OBJECT
 public:
  KestrunListTile(const QString& title, const QString& subtitle = {}, QWidget* trailing = nullptr,
                  std::function<void()> onTap = {}, bool selected = false, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::function<void()> onTap_;
  bool selected_;
  bool hovered_ = false;
};

class KestrunHelpIcon : public QWidget {
  Q_OBJECT
 public:
  explicit KestrunHelpIcon(const QString& helpText, QWidget* parent = nullptr);
  bool opensDialog() const;

 protected:
  void mouseReleaseEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void refresh();
  QString helpText_;
  class GlyphLabel* glyph_;
};

class KestrunProducedBadge : public QWidget {
  Q_OBJECT
 public:
  explicit KestrunProducedBadge(bool iconOnly, QWidget* parent = nullptr);
  // The icon form drawn straight into a list row that holds no widgets.
  static QSizeF iconFormSize() { return {20, 16}; }
  static void paintIconForm(QPainter& painter, const QRectF& rect);

 protected:
  void paintEvent(QPaintEvent*) override;
};

class KestrunTextFilterChip : public QWidget {
  Q_OBJECT
 public:
  KestrunTextFilterChip(const QString& label, bool selected, std::function<void(bool)> onSelected, QWidget* parent = nullptr);
  QColor chipColor() const;
  QColor labelColor() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QString label_;
  bool selected_;
  std::function<void(bool)> onSelected_;
};

class KestrunConstrainedFrame : public QWidget {
  Q_OBJECT
 public:
  explicit KestrunConstrainedFrame(QWidget* child, QWidget* parent = nullptr);
};

}  // namespace kestrun
