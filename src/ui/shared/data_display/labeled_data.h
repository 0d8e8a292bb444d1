#pragma once
// A label with its value: `LabeledData` on session and activity cards (tracks the pointer: a focus-tinted
// background while hovered, and a small panel with the month's average when an average is given),
// `CompactLabeledData` in detail views (label over a bold value and an optional unit).
#include <QPointer>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace kestrun {

class KestrunText;

enum class DataOrientation { horizontal, vertical };

class LabeledData : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAnimationMs = 200;

  LabeledData(const QString& label, const QString& value, std::optional<QString> average = std::nullopt,
              DataOrientation orientation = DataOrientation::vertical, QWidget* parent = nullptr);
  ~LabeledData() override;

  QString label() const { return label_; }
  QString value() const { return value_; }
  bool isHovered() const { return hovered_; }
  // The background colour now (animating toward the focus colour or transparent).
  QColor backgroundColor() const { return background_; }
  // The hover panel (null unless an average is given), a child of the window drawn over neighbours.
  QWidget* hoverPanel() const { return panel_.data(); }

 protected:
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void setHovered(bool hovered);
  void placePanel();

  QString label_, value_;
  std::optional<QString> average_;
  bool hovered_ = false;
  QColor background_ = Qt::transparent;
  QVariantAnimation* fade_;
  QPointer<QWidget> panel_;
  QVariantAnimation* panelGrow_ = nullptr;
};

class CompactLabeledData : public QWidget {
  Q_OBJECT
 public:
  CompactLabeledData(const QString& label, const QString& value, std::optional<QString> unit = std::nullopt,
                     QWidget* parent = nullptr);
  bool hasUnit() const { return unit_ != nullptr; }

 private:
  KestrunText* unit_ = nullptr;
};

}  // namespace kestrun
