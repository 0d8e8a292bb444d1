#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

QString css(const QColor& c) { return c.name(QColor::HexArgb); }

class MobileField : public SurfaceFrame {
 public:
  explicit MobileField(std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("dropdownMobileField"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

KestrunDropdownButton::KestrunDropdownButton(QStringList itemLabels, int valueIndex, std::optional<QString> valueText,
                                             std::function<void(int)> onChanged, Options options, QWidget* parent)
    : QWidget(parent),
      items_(std::move(itemLabels)),
      valueIndex_(valueIndex),
      valueText_(std::move(valueText)),
      onChanged_(std::move(onChanged)),
      options_(std::move(options)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  mobile_ = isMobileSize(this);
  tracker_ = new DeviceClassTracker(this, [this](bool mobile) {
    mobile_ = mobile;
    rebuild();
  });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { rebuild(); });
  if (options_.width >= 0) setFixedWidth(static_cast<int>(options_.width));
  rebuild();
}

QString KestrunDropdownButton::shownText() const {
  if (valueText_) return *valueText_;
  if (valueIndex_ >= 0 && valueIndex_ < items_.size()) return items_[valueIndex_];
  return {};
}

void KestrunDropdownButton::setValue(int valueIndex, std::optional<QString> valueText) {
  valueIndex_ = valueIndex;
  valueText_ = std::move(valueText);
  rebuild();  // a new value replaces the select
}

void KestrunDropdownButton::tapMobileField() {
  if (!options_.enabled || items_.isEmpty()) return;
  std::vector<QString> labels(items_.begin(), items_.end());
  const int marked = valueIndex_ >= 0 ? valueIndex_ : (valueText_ ? -1 : 0);
  QPointer<KestrunDropdownButton> self(this);
  KestrunDialog::showPickerWithLabelIndexed(this, labels, marked, options_.label).then(this, [self](std::optional<int> i) {
    if (self && i && self->onChanged_) self->onChanged_(*i);
  });
}

void KestrunDropdownButton::rebuild() {
  if (body_) {
    body_->deleteLater();
    body_ = nullptr;
    combo_ = nullptr;
    mobileField_ = nullptr;
  }
  const AppTheme& t = appTheme();
  body_ = new QWidget(this);
  auto* col = new QVBoxLayout(body_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  if (!options_.label.isEmpty()) {
    auto* label = new ThemedLabel(options_.label, [] { return appTheme().text.labelMedium; });
    label->setContentsMargins(mobile_ ? 8 : 4, 0, 0, mobile_ ? 8 : 4);
    col->addWidget(label);
  }
  if (mobile_) {
    auto* field = new MobileField([this] { tapMobileField(); });
    field->setSurfaceStyle({Qt::transparent, withOpacity(argb(t.scheme.outline), 0.2), 1, 8});
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(12, 8, 12, 8);
    const QString text = shownText();
    auto* label = new ThemedLabel(text.isEmpty() ? options_.hint : text, [empty = text.isEmpty()] {
      TextStyle s = appTheme().text.bodyMedium;
      if (empty) s.color = (appTheme().scheme.onSurface & 0x00FFFFFF) | 0x99000000;
      return s;
    });
    label->setElide(true);
    row->addWidget(label, 1);
    row->addWidget(new GlyphLabel(glyph::chevronDown, 16, argb(t.scheme.onSurface)));
    mobileField_ = field;
    col->addWidget(field);
  } else {
    combo_ = new QComboBox();
    combo_->setObjectName(QStringLiteral("kitSelect"));
    combo_->addItems(items_);
    for (int i = 0; i < items_.size(); ++i) combo_->setItemData(i, items_[i], Qt::ToolTipRole);
    combo_->setPlaceholderText(options_.hint);
    combo_->setCurrentIndex(valueIndex_);
    if (valueIndex_ < 0 && valueText_) {
      combo_->setPlaceholderText(*valueText_);  // a value not among the items still shows its text
    }
    combo_->setEnabled(options_.enabled);
    combo_->setMinimumHeight(30);
    const QColor border = options_.borderless ? QColor(Qt::transparent)
                                              : withOpacity(argb(t.scheme.outline), options_.enabled ? 0.6 : 0.3);
    combo_->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 8px; padding: 4px 12px;"
                                         " font-family: Inter; font-size: 12px; color: %2; background: transparent; }"
                                         "QComboBox::drop-down { border: none; width: 20px; }")
                              .arg(css(border), css(argb(kitTheme().foreground))));
    if (options_.enabled)
      connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (i >= 0 && onChanged_) onChanged_(i);
      });
    col->addWidget(combo_);
  }
  body_->setGraphicsEffect(nullptr);
  if (!options_.enabled) {
    auto* effect = new QGraphicsOpacityEffect(body_);
    effect->setOpacity(0.5);
    body_->setGraphicsEffect(effect);
  }
  layout()->addWidget(body_);
  body_->show();
}

}  // namespace kestrun
