#include "ui/features/training/details/icon_options.h"
#include "ui/features/training/details/linked_planned_session_widget.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

QColor workoutTypeColor(const std::string& type, bool dark) {
  struct Shades {
    const char* type;
    uint32_t shade400, shade600;
  };
  static constexpr Shades kShades[] = {
      {"swim", 0xFF26C6DA, 0xFF00ACC1},     {"bike", 0xFF42A5F5, 0xFF1E88E5},  {"run", 0xFFEF5350, 0xFFE53935},
      {"xTrain", 0xFFAB47BC, 0xFF8E24AA},   {"mtb", 0xFF42A5F5, 0xFF1E88E5},   {"strength", 0xFFFFA726, 0xFFFB8C00},
      {"xcSki", 0xFF5C6BC0, 0xFF3949AB},    {"rowing", 0xFF26A69A, 0xFF00897B}, {"walk", 0xFF66BB6A, 0xFF43A047},
  };
  for (const auto& s : kShades)
    if (type == s.type) return QColor::fromRgba(dark ? s.shade400 : s.shade600);
  return QColor::fromRgba(dark ? 0xFFBDBDBD : 0xFF757575);
}

QString formatPlannedDate(const DateTime& date) {
  return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

LinkedPlannedSessionWidget::LinkedPlannedSessionWidget(
    std::string sessionId, std::function<void()> onUnlinked,
    std::function<void(std::optional<TrainingSessionTemplate>)> onTemplateGraph, QWidget* parent)
    : QWidget(parent),
      sessionId_(std::move(sessionId)),
      onUnlinked_(std::move(onUnlinked)),
      onTemplateGraph_(std::move(onTemplateGraph)) {
  setObjectName(QStringLiteral("linkedPlannedSession"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  loading_ = true;
  auto& c = ServiceContainer::instance();
  auto links = c.tryFind<AbstractSessionLinkRepository>();
  auto plans = c.tryFind<AbstractPlannedTrainingSessionRepository>();
  auto templates = c.tryFind<AbstractTrainingSessionTemplateRepository>();
  const char* missing = !links       ? "AbstractSessionLinkRepository"
                        : !plans     ? "AbstractPlannedTrainingSessionRepository"
                        : !templates ? "AbstractTrainingSessionTemplateRepository"
                                     : nullptr;
  if (missing) {
    LogManager::logger().debug(std::string(missing) + " not registered, skipping linked session load");
    loading_ = false;
    rebuild();
    QMetaObject::invokeMethod(this, &LinkedPlannedSessionWidget::loaded, Qt::QueuedConnection);
    return;
  }
  rebuild();
  // What was found before an error stays; the error is only logged.
  auto load = [links, plans, templates, id = sessionId_] {
    auto found = std::make_shared<Found>();
    try {
      const auto all = links->getLinksForTrainingSession(id);
      if (!all.empty()) {
        found->link = all.front();
        for (const auto& p : plans->getPlannedSessions())
          if (p.id == all.front().plannedSessionId) {
            found->planned = p;
            break;
          }
      }
      if (found->planned && found->planned->templateId)
        for (const auto& t : templates->getTemplates())
          if (t.id == *found->planned->templateId) {
            found->tmpl = t;
            break;
          }
    } catch (const std::exception& e) {
      LogManager::logger().error(std::string("Error loading linked session info: ") + e.what());
    }
    return found;
  };
  runOffUiThread(std::move(load)).then(this, [this](QFuture<std::shared_ptr<Found>> done) {
    const auto found = futureResult(done);
    link_ = found->link;
    if (link_) linkLabel_ = link_->linkType == SessionLinkType::automatic ? QStringLiteral("Auto") : QStringLiteral("Manual");
    planned_ = found->planned;
    template_ = found->tmpl;
    loading_ = false;
    rebuild();
    emit loaded();
  });
}

void LinkedPlannedSessionWidget::toggleTemplateGraph() {
  graphShown_ = !graphShown_;
  rebuild();
  if (onTemplateGraph_) onTemplateGraph_(graphShown_ ? template_ : std::nullopt);
}

void LinkedPlannedSessionWidget::unlinkSession() {
  if (!link_) return;
  auto links = ServiceContainer::instance().tryFind<AbstractSessionLinkRepository>();
  if (!links) {
    LogManager::logger().warning("AbstractSessionLinkRepository not registered, cannot unlink session");
    showKestrunErrorSnackbar(this, QStringLiteral("Session link repository not available"));
    return;
  }
  unlinking_ = true;
  rebuild();
  auto remove = [links, id = link_->id] {
    try {
      return links->deleteSessionLink(id);
    } catch (const std::exception& e) {
      LogManager::logger().error(std::string("Error unlinking session: ") + e.what());
      return false;
    }
  };
  runOffUiThread(std::move(remove)).then(this, [this](QFuture<bool> done) {
    // A link the repository could not remove keeps the panel, so the user sees it is still linked.
    if (futureResult(done)) {
      showKestrunSuccessSnackbar(this, QStringLiteral("Session unlinked successfully"));
      if (onUnlinked_) onUnlinked_();
      link_.reset();
      linkLabel_.clear();
      planned_.reset();
      template_.reset();
    } else {
      showKestrunErrorSnackbar(this, QStringLiteral("Failed to unlink session"));
    }
    unlinking_ = false;
    rebuild();
    emit unlinkFinished();
  });
}

void LinkedPlannedSessionWidget::rebuild() {
  if (body_) body_->deleteLater();
  body_ = nullptr;
  if (loading_) {
    body_ = new KestrunSpinner(KestrunSpinnerSize::small);
    body_->setFixedSize(20, 20);
  } else if (showsPanel()) {
    const AppTheme& t = appTheme();
    const QColor primary = argb(t.scheme.primary);
    auto* box = new QFrame();
    box->setObjectName(QStringLiteral("linkedPlanBox"));
    QColor tint = primary;
    tint.setAlphaF(0.08);
    QColor border = primary;
    border.setAlphaF(0.3);
    box->setStyleSheet(QStringLiteral("#linkedPlanBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(tint.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);
    auto* first = new QHBoxLayout();
    first->addWidget(new GlyphLabel(glyph::calendar, 16, primary));
    first->addWidget(new KestrunText(QStringLiteral("Linked to Planned Session"),
                                     [] { return appTheme().text.bodyMedium.withWeight(600).withColor(appTheme().scheme.primary); }));
    const bool automatic = linkLabel_ == QLatin1String("Auto");
    auto* chip = new KestrunText(linkLabel_, [automatic] {
      return appTheme().text.labelSmall.withColor(automatic ? appTheme().scheme.primary : appTheme().scheme.secondary);
    });
    QColor chipTint = automatic ? primary : argb(t.scheme.secondary);
    chipTint.setAlphaF(0.12);
    chip->setObjectName(QStringLiteral("linkKindChip"));
    chip->setContentsMargins(6, 2, 6, 2);
    chip->setStyleSheet(QStringLiteral("#linkKindChip { background: %1; border-radius: 4px; }").arg(chipTint.name(QColor::HexArgb)));
    first->addWidget(chip);
    first->addStretch(1);
    first->addWidget(new KestrunIconButton(glyph::close, [this] { unlinkSession(); },
                                           sessionPageIcon(QStringLiteral("Unlink Session"), !unlinking_)));
    col->addLayout(first);
    auto* second = new QHBoxLayout();
    second->addWidget(colorDot(workoutTypeColor(std::string(toName(template_->workoutType)), ThemeManager::instance().isDark()), 10));
    second->addWidget(new KestrunText(QString::fromStdString(template_->title), [] { return appTheme().text.bodyMedium; }), 1);
    col->addLayout(second);
    auto* third = new QHBoxLayout();
    third->addWidget(new KestrunText(QStringLiteral("Scheduled: ") + formatPlannedDate(planned_->scheduledDate),
                                     [] { return appTheme().text.bodySmall.withColor(appTheme().scheme.onSurfaceVariant); }), 1);
    third->addWidget(new KestrunIconButton(glyph::activity, [this] { toggleTemplateGraph(); },
                                           sessionPageIcon(graphShown_ ? QStringLiteral("Hide Template Graph")
                                                                   : QStringLiteral("Show Template Graph"))));
    col->addLayout(third);
    body_ = box;
  }
  if (body_) layout()->addWidget(body_);
  // Empty slots take no space; a parentless widget is never shown here (it would become a window).
  if (!body_)
    hide();
  else if (parentWidget())
    show();
}

}  // namespace kestrun
