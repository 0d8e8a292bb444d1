#pragma once
// The small tab chip of an explorer's workbench, one per open record: the record's icon and label and a
// close button, tinted with the record's colour and brightening under the pointer. It selects nothing by
// itself; the explorer handles selection around it.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace kestrun {

class KestrunIconButton;

// The chip's colour: without a record colour transparent, or the primary container at 70 % under the
// pointer; with one, that colour at 30 %, or 70 % under the pointer.
QColor explorerTabColor(const std::optional<QColor>& color, bool hovered);

class KestrunExplorerTabBase : public QWidget {
  Q_OBJECT
 public:
  // Takes `icon`.
  KestrunExplorerTabBase(QWidget* icon, const QString& label, std::function<void()> onClose,
                         std::optional<QColor> color, std::function<void(bool)> onHover, QWidget* parent);

  bool isHovered() const { return hovered_; }
  QString label() const { return label_; }
  // The colour painted now (it moves to the target over 100 ms).
  QColor currentColor() const { return current_; }
  QColor targetColor() const { return explorerTabColor(color_, hovered_); }
  KestrunIconButton* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);

  QString label_;
  std::optional<QColor> color_;
  std::function<void(bool)> onHover_;
  KestrunIconButton* close_;
  QVariantAnimation* tint_;
  QColor current_;
  bool hovered_ = false;
};

// The chip for one record of type T; the builders make its icon and label from the record.
template <class T>
class KestrunExplorerTab : public KestrunExplorerTabBase {
 public:
  KestrunExplorerTab(T item, std::function<void()> onClose, std::function<QWidget*(const T&)> iconBuilder,
                     std::function<QString(const T&)> labelBuilder, std::optional<QColor> color = std::nullopt,
                     std::function<void(bool)> onHover = {}, QWidget* parent = nullptr)
      : KestrunExplorerTabBase(iconBuilder(item), labelBuilder(item), std::move(onClose), color, std::move(onHover),
                               parent),
        item_(std::move(item)) {}

  const T& item() const { return item_; }

 private:
  T item_;
};

}  // namespace kestrun
