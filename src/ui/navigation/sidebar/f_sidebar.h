#pragma once
// The sidebar's building blocks: FSidebar (a header, a scrolling list of groups and a footer), FSidebarGroup
// (a column of items) and FSidebarItem (one selectable row with an icon and a label that may unfold child
// rows). Their look comes from style records handed down from the nearest sidebar or group; without one,
// groups and items take a style derived from the theme. Replacing the sidebar's style with a new style object
// restyles every group and item below it.
#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/kestrun_ui_library/theme/app_theme.h"

class QSpacerItem;
class QVBoxLayout;
class QScrollArea;
class QVariantAnimation;

namespace kestrun {

class GlyphLabel;

struct FSidebarStates {
  bool selected = false;
  bool hovered = false;
  bool pressed = false;
};

struct FSidebarItemStyle {
  QMarginsF padding{12, 8, 12, 8};
  std::function<QColor(FSidebarStates)> backgroundColor;
  double borderRadius = 6;
  double iconSpacing = 12;
  double iconSize = 16;
  std::function<QColor(FSidebarStates)> iconColor;
  std::function<TextStyle(FSidebarStates)> textStyle;
  double collapsibleIconSpacing = 8;
  double collapsibleIconSize = 16;
  std::function<QColor(FSidebarStates)> collapsibleIconColor;
  QMarginsF childrenPadding{16, 0, 0, 0};
  double childrenSpacing = 2;
  int expandDurationMs = 200;

  static FSidebarItemStyle fromTheme(const AppTheme& theme);
};

struct FSidebarGroupStyle {
  QMarginsF padding{16, 0, 16, 0};
  double spacing = 2;
  QMarginsF childrenPadding{0, 0, 0, 24};
  FSidebarItemStyle itemStyle;

  static FSidebarGroupStyle fromTheme(const AppTheme& theme);
};

struct FSidebarStyle {
  FSidebarGroupStyle groupStyle;
  QMarginsF headerPadding;
  QMarginsF contentPadding{0, 12, 0, 12};
  QMarginsF footerPadding{0, 0, 0, 16};
};

using FSidebarStylePtr = std::shared_ptr<const FSidebarStyle>;

class FSidebar : public QWidget {
  Q_OBJECT
 public:
  FSidebar(FSidebarStylePtr style, QWidget* header, const QList<QWidget*>& children, QWidget* footer, double width,
           QWidget* parent = nullptr);
  const FSidebarStylePtr& sidebarStyle() const { return style_; }
  // A different style object restyles every group and item below; the same object changes nothing.
  void setSidebarStyle(FSidebarStylePtr style);
  void setSidebarWidth(double width);
  // Replaces the groups of the scrolling list (the old ones are deleted).
  void setChildren(const QList<QWidget*>& children);
  // The nearest sidebar above a view, or null.
  static FSidebar* maybeOf(const QWidget* view);

 private:
  void applyPaddings();

  FSidebarStylePtr style_;
  QWidget* headerBox_;
  QWidget* contentBox_;
  QWidget* footerBox_;
  QVBoxLayout* list_;
  QScrollArea* scroll_;
};

class FSidebarGroup : public QWidget {
  Q_OBJECT
 public:
  explicit FSidebarGroup(const QList<QWidget*>& children, QWidget* parent = nullptr);
  // The sidebar's group style, else the theme's.
  FSidebarGroupStyle groupStyle() const;
  void restyle();
  static FSidebarGroup* maybeOf(const QWidget* view);

 protected:
  bool event(QEvent* event) override;

 private:
  QVBoxLayout* column_;
};

class FSidebarItem : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    bool selected = false;
    bool initiallyExpanded = false;
    std::function<void()> onPress;
    std::function<void(bool)> onHoverChange;
    QList<QWidget*> children;  // child rows; empty means none
  };
  FSidebarItem(char32_t icon, QWidget* label, Options options, QWidget* parent = nullptr);

  // The group's item style, else the sidebar's, else the theme's.
  FSidebarItemStyle itemStyle() const;
  void restyle();
  bool isExpanded() const { return expanded_; }
  double expansion() const { return expansion_; }
  bool hasChildren() const { return !children_.isEmpty(); }
  FSidebarStates states() const { return {options_.selected, hovered_, pressed_}; }
  QWidget* row() const { return row_; }
  QColor backgroundColor() const;
  GlyphLabel* chevron() const { return chevron_; }
  void toggle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void applyExpansion();

  Options options_;
  QList<QWidget*> children_;
  QWidget* row_;
  GlyphLabel* icon_;
  QWidget* label_;
  GlyphLabel* chevron_ = nullptr;
  QSpacerItem* iconGap_ = nullptr;
  QSpacerItem* chevronGap_ = nullptr;
  QWidget* childrenBox_ = nullptr;
  QVBoxLayout* childrenColumn_ = nullptr;
  QVariantAnimation* animation_;
  bool expanded_;
  double expansion_;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace kestrun
