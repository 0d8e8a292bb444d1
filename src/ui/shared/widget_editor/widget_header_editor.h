#pragma once
// The "Header" section every widget editor shares: whether the widget shows its title, and the title.
// It edits nothing itself: each change goes to `onChanged` as a whole new specification.
#include <QWidget>
#include <functional>

#include "core/widget_spec/widget_spec_v2.h"

class QVariantAnimation;

namespace kestrun {

class KestrunCheckbox;
class KestrunTextFieldWithSave;

class WidgetHeaderEditor : public QWidget {
  Q_OBJECT
 public:
  using OnChanged = std::function<void(const KestrunWidgetSpecV2&)>;
  static constexpr int kRevealMs = 300;

  WidgetHeaderEditor(KestrunWidgetSpecV2 spec, OnChanged onChanged, QWidget* parent = nullptr);

  // New input from the owner (an AI update or a JSON import): the title field's visibility follows a
  // specification with another id or other values; the same specification changes nothing.
  void setSpec(const KestrunWidgetSpecV2& spec);
  const KestrunWidgetSpecV2& spec() const { return spec_; }

  bool showsTitleField() const { return showTitleField_; }
  KestrunTextFieldWithSave* titleField() const { return titleField_; }
  QWidget* titleRow() const { return titleRow_; }
  KestrunCheckbox* showTitleCheckbox() const { return showTitle_; }
  QWidget* showTitleRow() const { return showTitleRow_; }

 private:
  void saveTitle(const QString& title);
  void saveHideHeader(bool hide);
  void revealTitleRow(bool animate);
  void report(const KestrunWidgetSpecV2& spec);

  KestrunWidgetSpecV2 spec_;
  OnChanged onChanged_;
  bool showTitleField_;
  QWidget* titleRow_;
  KestrunTextFieldWithSave* titleField_;
  KestrunCheckbox* showTitle_;
  QWidget* showTitleRow_;
  QVariantAnimation* reveal_;
};

}  // namespace kestrun
