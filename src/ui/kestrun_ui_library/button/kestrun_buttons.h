#pragma once
// The eight buttons of the app, sized per device class (finger-sized below 600 pixels of window width,
// compact on the desktop). All are drawn here: the kit's primary, destructive and ghost buttons, the
// outlined buttons, the icon button and the adaptive (navigation-bar) icon button.
#include <QAbstractButton>
#include <QPainterPath>
#include <functional>
#include <optional>

#include "core/ui_rules/control_metrics.h"

namespace kestrun {

class DeviceClassTracker;

class KestrunButtonBase : public QAbstractButton {
  Q_OBJECT
 public:
  using Callback = std::function<void()>;

  void setOnPressed(Callback onPressed);
  bool hasOnPressed() const { return static_cast<bool>(onPressed_); }
  // Whether a press reaches the callback (the look may say otherwise: some kinds always look enabled).
  bool isInteractive() const;
  void setInteractive(bool enabled);
  bool isHovered() const { return hovered_; }
  bool isMobileLayout() const;

 signals:
  void activated();

 protected:
  KestrunButtonBase(Callback onPressed, QWidget* parent);
  virtual void applyMetrics() {}
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void trigger();

  Callback onPressed_;
  bool interactiveFlag_ = true;
  bool hovered_ = false;
  DeviceClassTracker* tracker_ = nullptr;
};

// Labelled buttons: the kit button in one of its variants, or the outlined frame.
class KestrunLabelButton : public KestrunButtonBase {
  Q_OBJECT
 public:
  enum class Kind { primary, destructive, ghost, ghostWithIcon, outlined, outlinedIcon };

  KestrunLabelButton(Kind kind, const QString& label, Callback onPressed = {}, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  QString label() const { return label_; }
  void setLabel(const QString& label);
  void setLeadingGlyph(std::optional<char32_t> glyph);
  void setBackgroundColor(std::optional<QColor> c);
  void setForegroundColor(std::optional<QColor> c);
  void setBorderColor(std::optional<QColor> c);
  void setShrinkWrap(bool shrinkWrap);
  void setCustomPadding(std::optional<QMarginsF> padding);
  void setButtonTooltip(const QString& tooltip);
  void setEnabledFlag(bool enabled);
  bool looksDisabled() const;
  KestrunButtonMetrics metrics() const;
  QColor labelColor() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void applyMetrics() override;

 private:
  KestrunButtonMetricsVariant variant() const;
  void refreshTooltip();

  Kind kind_;
  QString label_;
  std::optional<char32_t> glyph_;
  std::optional<QColor> background_, foreground_, border_;
  std::optional<QMarginsF> padding_;
  bool shrinkWrap_ = true;
  QString tooltip_;
};

// KestrunButton: the primary labelled button.
class KestrunButton : public KestrunLabelButton {
  Q_OBJECT
 public:
  explicit KestrunButton(const QString& label, Callback onPressed = {}, QWidget* parent = nullptr)
      : KestrunLabelButton(Kind::primary, label, std::move(onPressed), parent) {}
};
// Always spans a bounded parent's width; always looks enabled.
class KestrunButtonDestructive : public KestrunLabelButton {
  Q_OBJECT
 public:
  explicit KestrunButtonDestructive(const QString& label, Callback onPressed = {}, QWidget* parent = nullptr)
      : KestrunLabelButton(Kind::destructive, label, std::move(onPressed), parent) {}
};
class KestrunOutlinedButton : public KestrunLabelButton {
  Q_OBJECT
 public:
  explicit KestrunOutlinedButton(const QString& label, Callback onPressed = {}, QWidget* parent = nullptr)
      : KestrunLabelButton(Kind::outlined, label, std::move(onPressed), parent) {}
};
class KestrunOutlinedIconButton : public KestrunLabelButton {
  Q_OBJECT
 public:
  KestrunOutlinedIconButton(char32_t glyph, const QString& label = {}, Callback onPressed = {}, QWidget* parent = nullptr);
};
class KestrunTextButton : public KestrunLabelButton {
  Q_OBJECT
 public:
  explicit KestrunTextButton(const QString& label, Callback onPressed = {}, QWidget* parent = nullptr)
      : KestrunLabelButton(Kind::ghost, label, std::move(onPressed), parent) {}
};
class KestrunTextIconButton : public KestrunLabelButton {
  Q_OBJECT
 public:
  KestrunTextIconButton(char32_t glyph, const QString& label, Callback onPressed = {}, QWidget* parent = nullptr);
};

// Icon only, the most used control of the app.
class KestrunIconButton : public KestrunButtonBase {
  Q_OBJECT
 public:
  struct Options {
    QString tooltip;
    QString semanticsLabel;
    double size = 16;
    std::optional<QColor> color;
    bool enabled = true;
    bool borderless = true;
    bool destructive = false;
  };
  KestrunIconButton(char32_t glyph, Callback onPressed, Options options, QWidget* parent = nullptr);
  KestrunIconButton(char32_t glyph, Callback onPressed = {}, QWidget* parent = nullptr)
      : KestrunIconButton(glyph, std::move(onPressed), Options{}, parent) {}

  char32_t glyph() const { return glyph_; }
  void setGlyph(char32_t glyph);
  const Options& options() const { return options_; }
  void setIconEnabled(bool enabled);
  KestrunIconButtonMetrics metrics() const;
  QColor iconColor() const;
  QString effectiveTooltip() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void applyMetrics() override;

 private:
  char32_t glyph_;
  Options options_;
};

// Platform-native icon button of phone navigation bars; here a flat tool button at least 44 high.
class KestrunAdaptiveIconButton : public KestrunButtonBase {
  Q_OBJECT
 public:
  KestrunAdaptiveIconButton(char32_t glyph, Callback onPressed = {}, const QString& tooltip = {},
                            std::optional<QColor> color = {}, double iconSize = 20, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  char32_t glyph_;
  std::optional<QColor> color_;
  double iconSize_;
};

// The plain text button of phone dialog actions and notification actions: bevelled corners, 12 px text.
class MaterialTextButton : public KestrunButtonBase {
  Q_OBJECT
 public:
  MaterialTextButton(const QString& label, Callback onPressed = {}, std::optional<QColor> textColor = {},
                     QWidget* parent = nullptr);
  QString label() const { return label_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString label_;
  std::optional<QColor> textColor_;
};

// The label rule of every labelled button: one line, centred, ellipsis on overflow.
QString elidedButtonLabel(const QString& label, const QFont& font, int width);
// A rectangle with its corners cut diagonally (not rounded).

QPainterPath bevelledRect(const QRectF& r, double cut);

}  // namespace kestrun
