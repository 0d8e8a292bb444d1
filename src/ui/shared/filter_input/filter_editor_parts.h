#pragma once
// Small pieces both filter editors share: a button that grows in and shrinks away, and the options panel
// below a field (a scrolling list with one highlighted row).
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"

class QListWidget;
class QVariantAnimation;

namespace kestrun {

// Shows `content` growing from nothing and hides it shrinking, in a 200 ms ease-in-out size animation.
class AnimatedReveal : public QWidget {
  Q_OBJECT
 public:
  explicit AnimatedReveal(QWidget* content, QWidget* parent = nullptr);
  void setShown(bool shown);
  bool isShown() const { return shown_; }
  QWidget* content() const { return content_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  double progress() const;
  QWidget* content_;
  QVariantAnimation* size_;
  bool shown_ = false;
};

struct FilterOptionRow {
  QString text;
  QColor color;  // invalid: the normal text colour
};

// Surface colour, 8 px corners, a thin border and elevation 4; rows at 12 px, the highlighted one tinted blue.
class FilterOptionsPanel : public QWidget {
  Q_OBJECT
 public:
  FilterOptionsPanel(double maxWidth, double maxHeight, QWidget* parent = nullptr);
  void setRows(std::vector<FilterOptionRow> rows);
  void setHighlighted(int index);
  int highlighted() const { return highlighted_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  QString rowText(int index) const;
  QListWidget* list() const { return list_; }
  // Extra content under the list ("Load more..." or a spinner); owned by the panel.
  void setFooter(QWidget* footer);
  // Shows only the footer (for a spinner while values are fetched).
  void setListVisible(bool visible);
  std::function<void(int)> onChosen;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void refresh();
  QListWidget* list_;
  QWidget* footer_ = nullptr;
  std::vector<FilterOptionRow> rows_;
  int highlighted_ = -1;
  double maxHeight_;
};

// A 16 px icon button's options with a tooltip (none: no tooltip).
KestrunIconButton::Options filterIconButtonOptions(const QString& tooltip = {});

// Runs `action`, logging an exception instead of letting it leave an event handler.
void runGuarded(const char* what, const std::function<void()>& action);

}  // namespace kestrun
