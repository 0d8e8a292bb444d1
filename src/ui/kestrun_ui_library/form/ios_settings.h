#pragma once
// The grouped, iOS-style settings look of phone-sized settings screens, the desktop form row, the
// library's bordered card, the small coloured tag chip and the tablet width constraint.
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

namespace kestrun {

enum class IosSettingsListTileType { navigation, toggle, info, action };

struct IosSettingsSectionOptions {
  QString header;
  QString footer;
  QMargins margin{16, 8, 16, 8};
  QMargins headerPadding{16, 16, 16, 8};
  bool uppercaseHeader = true;
};

class IosSettingsSection : public QWidget {
  Q_OBJECT
 public:
  IosSettingsSection(QList<QWidget*> children, IosSettingsSectionOptions options = {}, QWidget* parent = nullptr);
  int separatorCount() const { return separators_; }
  QString shownHeader() const { return shownHeader_; }

 private:
  int separators_ = 0;
  QString shownHeader_;
};

struct IosSettingsListTileOptions {
  QString title;
  QString subtitle;
  QWidget* leading = nullptr;
  QWidget* trailing = nullptr;
  std::function<void()> onTap;
  IosSettingsListTileType type = IosSettingsListTileType::navigation;
  std::optional<bool> value;
  std::function<void(bool)> onChanged;
  QString valueText;
  QMargins padding{16, 8, 16, 8};
  double minHeight = 44;
  double leadingSize = 28;
  std::optional<QColor> titleColor;  // the label colour when unset; destructive rows pass the system red
};

class IosSettingsListTile : public QWidget {
  Q_OBJECT
 public:
  explicit IosSettingsListTile(IosSettingsListTileOptions options, QWidget* parent = nullptr);
  QWidget* trailingWidget() const { return trailing_; }
  bool hasChevron() const { return chevron_; }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  IosSettingsListTileOptions o_;
  QWidget* trailing_ = nullptr;
  bool chevron_ = false;
};

class IosSettingsScrollView : public QWidget {
  Q_OBJECT
 public:
  explicit IosSettingsScrollView(QList<QWidget*> children, QWidget* parent = nullptr);
  QScrollArea* scrollArea() const { return scroll_; }

 private:
  QScrollArea* scroll_;
};

class FormRow : public QWidget {
  Q_OBJECT
 public:
  FormRow(QWidget* child, QWidget* trailing = nullptr, const QString& label = {}, std::function<void()> onTap = {},
          QMargins padding = {16, 12, 16, 12}, QWidget* parent = nullptr);
  static FormRow* checkbox(const QString& label, std::function<void(bool)> onChanged, bool value,
                           const QString& tooltip = {});

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::function<void()> onTap_;
};

// Colours of the iOS palette for the current brightness.
QColor iosLabelColor();
QColor iosSecondaryLabelColor();
QColor iosGroupFill();

}  // namespace kestrun

namespace kestrun {

// On tablet-sized screens holds its child at most `maxWidth` wide at `alignment`; elsewhere the child
// fills it as it would alone.
class KestrunTabletWidthConstraint : public QWidget {
  Q_OBJECT
 public:
  KestrunTabletWidthConstraint(QWidget* child, double maxWidth, Qt::Alignment alignment = Qt::AlignTop | Qt::AlignHCenter,
                               QWidget* parent = nullptr);
  QWidget* child() const { return child_; }

 protected:
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void apply();
  QWidget* child_;
  double maxWidth_;
  Qt::Alignment alignment_;
};

}  // namespace kestrun
