#pragma once
// The removable chip of one selected table column. It pops in, grows slightly under the pointer on
// desktop and shrinks away before it reports its removal; a required column shows a marker instead of
// the remove control. Desktop windows (850 wide or more) get the outlined chip, phone-sized windows the
// chip tinted with the column's metric colour.
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace kestrun {

class ColumnChip : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kEntryMs = 300;
  static constexpr int kExitMs = 250;
  static constexpr int kHoverMs = 150;

  ColumnChip(const QString& label, std::optional<QString> variable = std::nullopt, std::function<void()> onRemove = {},
             bool required = false, QWidget* parent = nullptr);

  QString label() const { return label_; }
  bool isPhoneStyle() const;
  bool isHovered() const { return hovered_; }
  // (0.95 + 0.05 × entry) × (1 − exit) × hover factor (1 + 0.05 × hover on desktop).
  double scale() const;
  double entryProgress() const { return entry_; }
  double exitProgress() const { return exit_; }
  double hoverProgress() const { return hover_; }
  // The chip's colour: the metric's domain colour on phone-sized windows when a variable is given, else
  // the on-surface colour.
  QColor chipColor() const;
  // Where the remove control or the required marker sits (empty when the chip has neither).
  QRectF trailingIconRect() const;
  bool hasRemove() const { return static_cast<bool>(onRemove_); }

  // Plays the exit animation, then calls `onRemove`; nothing without `onRemove`.
  void animateRemoval();

  QSize sizeHint() const override;

 signals:
  void removed();

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  bool event(QEvent*) override;

 private:
  QVariantAnimation* animation(int ms, int easing, double* target);
  QSizeF contentSize() const;

  QString label_;
  std::optional<QString> variable_;
  std::function<void()> onRemove_;
  bool required_;
  bool hovered_ = false;
  bool removing_ = false;
  double entry_ = 0, exit_ = 0, hover_ = 0;
  QVariantAnimation* entryAnim_;
  QVariantAnimation* exitAnim_;
  QVariantAnimation* hoverAnim_;
};

}  // namespace kestrun
