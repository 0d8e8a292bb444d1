#include "ui/shared/widget_editor/widget_header_editor.h"

#include <QEasingCurve>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/form/ios_settings.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

WidgetHeaderEditor::WidgetHeaderEditor(KestrunWidgetSpecV2 spec, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), onChanged_(std::move(onChanged)), showTitleField_(!spec_.layout().hideHeader) {
  setObjectName(QStringLiteral("widgetHeaderEditor"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  titleField_ = new KestrunTextFieldWithSave(QString::fromStdString(spec_.title()), [this](const QString& t) { saveTitle(t); },
                                             QStringLiteral("Title"), QStringLiteral("Title"), KestrunTextFieldType::text, 1,
                                             true);
  titleRow_ = new FormRow(titleField_);
  titleRow_->setObjectName(QStringLiteral("headerTitleRow"));

  showTitle_ = new KestrunCheckbox(showTitleField_, [this](bool ticked) { saveHideHeader(!ticked); });
  showTitleRow_ = new FormRow(nullptr, showTitle_, QStringLiteral("Show title"), [this] { saveHideHeader(showTitleField_); });
  showTitleRow_->setObjectName(QStringLiteral("headerShowTitleRow"));

  IosSettingsSectionOptions section;
  section.header = QStringLiteral("Header");
  col->addWidget(new IosSettingsSection({titleRow_, showTitleRow_}, section));
  col->addSpacing(8);
  col->addWidget(kestrunDivider());

  reveal_ = new QVariantAnimation(this);
  reveal_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(reveal_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { titleRow_->setMaximumHeight(v.toInt()); });
  connect(reveal_, &QVariantAnimation::finished, this, [this] {
    titleRow_->setVisible(showTitleField_);
    titleRow_->setMaximumHeight(QWIDGETSIZE_MAX);
  });
  revealTitleRow(false);
}

void WidgetHeaderEditor::setSpec(const KestrunWidgetSpecV2& spec) {
  if (spec.id() == spec_.id() && spec == spec_) return;
  spec_ = spec;
  titleField_->setValue(QString::fromStdString(spec_.title()));
  const bool show = !spec_.layout().hideHeader;
  showTitle_->setValue(show);
  if (show != showTitleField_) {
    showTitleField_ = show;
    revealTitleRow(true);
  }
}

void WidgetHeaderEditor::report(const KestrunWidgetSpecV2& spec) {
  if (!onChanged_) return;
  try {
    onChanged_(spec);
  } catch (const std::exception& e) {
    LogManager::logger().error("Applying a widget header change failed", std::string(e.what()));
  } catch (...) {
    LogManager::logger().error("Applying a widget header change failed");
  }
}

void WidgetHeaderEditor::saveTitle(const QString& title) {
  KestrunWidgetSpecV2::Changes changes;
  changes.title = title.toStdString();
  spec_ = spec_.copyWith(changes);
  report(spec_);
}

void WidgetHeaderEditor::saveHideHeader(bool hide) {
  showTitleField_ = !hide;
  showTitle_->setValue(!hide);
  revealTitleRow(true);
  WidgetLayout::Changes changes;
  changes.hideHeader = hide;
  spec_ = spec_.copyWithLayout(changes);
  report(spec_);
}

// The title row grows in or out over 300 ms.
void WidgetHeaderEditor::revealTitleRow(bool animate) {
  reveal_->stop();
  if (!animate || shouldReduceMotion(this)) {
    titleRow_->setMaximumHeight(QWIDGETSIZE_MAX);
    titleRow_->setVisible(showTitleField_);
    return;
  }
  const int full = titleRow_->sizeHint().height();
  titleRow_->setVisible(true);
  reveal_->setDuration(kRevealMs);
  reveal_->setStartValue(showTitleField_ ? 0 : titleRow_->height());
  reveal_->setEndValue(showTitleField_ ? full : 0);
  reveal_->start();
}

}  // namespace kestrun
