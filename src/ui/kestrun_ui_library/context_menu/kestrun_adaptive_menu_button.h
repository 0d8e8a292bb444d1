#pragma once
// A simple icon button with a popup list of entries (48 high: icon, gap, label; red when destructive);
// choosing an entry reports its value. The same menu on every device class.
#include <QIcon>
#include <QToolButton>
#include <functional>
#include <vector>

namespace kestrun {

template <class T>
struct KestrunAdaptiveMenuItem {
  T value;
  QString label;
  char32_t icon = 0;
  bool enabled = true;
  bool destructive = false;
};

class KestrunAdaptiveMenuButton : public QToolButton {
  Q_OBJECT
 public:
  struct Entry {
    QString label;
    char32_t icon;
    bool enabled;
    bool destructive;
  };
  KestrunAdaptiveMenuButton(std::vector<Entry> entries, std::function<void(int)> onSelected, char32_t icon,
                            const QString& tooltip, double iconSize, QWidget* parent = nullptr);
  void showEntries();  // opens the list (what a click does)
  class KitContextMenu* openList() const { return list_; }

 private:
  std::vector<Entry> entries_;
  std::function<void(int)> onSelected_;
  class KitContextMenu* list_ = nullptr;
};

template <class T>
KestrunAdaptiveMenuButton* makeKestrunAdaptiveMenuButton(std::vector<KestrunAdaptiveMenuItem<T>> items,
                                                         std::function<void(T)> onSelected, char32_t icon,
                                                         const QString& tooltip, double iconSize = 16,
                                                         QWidget* parent = nullptr) {
  std::vector<KestrunAdaptiveMenuButton::Entry> entries;
  std::vector<T> values;
  for (const auto& i : items) {
    entries.push_back({i.label, i.icon, i.enabled, i.destructive});
    values.push_back(i.value);
  }
  return new KestrunAdaptiveMenuButton(entries, [values, onSelected](int i) {
    if (onSelected) onSelected(values[static_cast<size_t>(i)]);
  }, icon, tooltip, iconSize, parent);
}

}  // namespace kestrun
