#pragma once
// Pick one item of a list: the kit's select on the desktop, a tappable field that opens the picker sheet
// on a phone-sized window. It shows the value its owner passes and reports a choice by index; the typed
// wrapper `KestrunDropdown<T>` maps indices to items.
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;

namespace kestrun {

class DeviceClassTracker;

class KestrunDropdownButton : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString hint;
    QString label;
    double width = -1;  // < 0 fills the available width
    bool enabled = true;
    bool borderless = false;  // a decoration without a visible border
  };
  // `valueText` is shown even when the value is not among the items (valueIndex -1).
  KestrunDropdownButton(QStringList itemLabels, int valueIndex, std::optional<QString> valueText,
                        std::function<void(int)> onChanged, Options options, QWidget* parent = nullptr);

  void setValue(int valueIndex, std::optional<QString> valueText);
  int valueIndex() const { return valueIndex_; }
  QString shownText() const;
  bool isMobileForm() const { return mobile_; }
  QComboBox* select() const { return combo_; }
  QWidget* mobileField() const { return mobileField_; }
  void tapMobileField();  // what a tap on the phone field does

 private:
  void rebuild();

  QStringList items_;
  int valueIndex_;
  std::optional<QString> valueText_;
  std::function<void(int)> onChanged_;
  Options options_;
  bool mobile_ = false;
  QComboBox* combo_ = nullptr;
  QWidget* mobileField_ = nullptr;
  QWidget* body_ = nullptr;
  DeviceClassTracker* tracker_;
};

template <class T>
KestrunDropdownButton* makeKestrunDropdown(const std::vector<T>& items, std::optional<T> value,
                                           std::function<QString(const T&)> itemLabel, std::function<void(T)> onChanged,
                                           KestrunDropdownButton::Options options, QWidget* parent = nullptr) {
  QStringList labels;
  int index = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    labels << itemLabel(items[i]);
    if (value && index < 0 && items[i] == *value) index = static_cast<int>(i);
  }
  std::optional<QString> text;
  if (value) text = itemLabel(*value);
  return new KestrunDropdownButton(labels, index, text, [items, onChanged](int i) {
    if (i >= 0 && static_cast<size_t>(i) < items.size() && onChanged) onChanged(items[static_cast<size_t>(i)]);
  }, options, parent);
}

}  // namespace kestrun
