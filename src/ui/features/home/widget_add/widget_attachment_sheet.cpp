#include "ui/features/home/widget_add/widget_attachment_sheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/kernel/guarded_zone.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/common/tap_target.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

QFuture<std::optional<int>> showWidgetAttachmentSheet(QWidget* context, const std::vector<KestrunWidgetSpecV2>& widgets,
                                                      const std::function<bool(const std::string&)>& isAttached,
                                                      std::function<void(const KestrunWidgetSpecV2&)> onPick) {
  return showKestrunModalBottomSheet(
      context, QStringLiteral("Attach widget context"), [&](KestrunDialog::Closer close) -> QWidget* {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("widgetAttachmentList"));
        auto* col = new QVBoxLayout(list);
        col->setContentsMargins(16, 4, 16, 8);
        col->setSpacing(10);
        for (size_t i = 0; i < widgets.size(); ++i) {
          const KestrunWidgetSpecV2& widget = widgets[i];
          auto* row = new TapTarget([widget, onPick, close, i] {
            runGuarded([&] {
              if (onPick) onPick(widget);
            });
            close(static_cast<int>(i));
          });
          row->setObjectName(QStringLiteral("widgetAttachmentRow"));
          auto* r = new QHBoxLayout(row);
          r->setContentsMargins(0, 4, 0, 4);
          r->setSpacing(12);
          const bool attached = isAttached && isAttached(widget.id());
          auto* mark = new GlyphLabel(attached ? glyph::circleCheck : glyph::circle, 18);
          mark->setObjectName(attached ? QStringLiteral("attachedMark") : QStringLiteral("notAttachedMark"));
          r->addWidget(mark, 0, Qt::AlignVCenter);
          auto* texts = new QVBoxLayout;
          texts->setSpacing(2);
          texts->addWidget(new ThemedLabel(QString::fromStdString(widget.title()),
                                           [] { return appTheme().text.bodyMedium.withWeight(700); }));
          texts->addWidget(new ThemedLabel(QString::fromStdString(std::string(toName(widget.view()))), [] {
            const AppTheme& t = appTheme();
            return t.text.bodySmall.withColor(withAlpha(t.scheme.onSurface, 0.6));
          }));
          r->addLayout(texts, 1);
          col->addWidget(row);
        }
        col->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(list);
        scroll->setMinimumHeight(qMin(static_cast<int>(widgets.size()) * 56 + 16, 360));
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        return scroll;
      });
}

}  // namespace kestrun
