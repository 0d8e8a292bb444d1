#include "ui/shared/welcome_dialog/welcome_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/settings/settings_notifier.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

class CompactRow : public QWidget {
 public:
  CompactRow(char32_t icon, QColor iconColor, const QString& title, const QString& subtitle, QWidget* trailing,
             std::function<void()> onTap)
      : onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("welcomeRow"));
    setProperty("rowTitle", title);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    auto* box = new SurfaceFrame();
    box->setFixedSize(40, 40);
    box->setSurfaceStyle({withOpacity(iconColor, 0.1), Qt::transparent, 0, 10});
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new GlyphLabel(icon, 20, iconColor), 0, Qt::AlignCenter);
    row->addWidget(box);
    row->addSpacing(16);
    auto* col = new QVBoxLayout();
    col->setSpacing(2);
    col->addWidget(new ThemedLabel(title, [] { return appTheme().text.bodyMedium.withWeight(500); }));
    if (!subtitle.isEmpty()) {
      auto* sub = new ThemedLabel(subtitle, [] {
        return appTheme().text.bodySmall.withColor((appTheme().scheme.onSurface & 0x00FFFFFF) | 0x80000000);
      });
      sub->setObjectName(QStringLiteral("rowSubtitle"));
      col->addWidget(sub);
    }
    row->addLayout(col, 1);
    if (trailing) row->addWidget(trailing);
    else row->addWidget(new GlyphLabel(glyph::chevronRight, 16, withOpacity(argb(appTheme().scheme.onSurface), 0.3)));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

QWidget* sectionLabel(const QString& text) {
  auto* l = new ThemedLabel(text, [] {
    TextStyle s = appTheme().text.labelSmall.withWeight(600).withColor((appTheme().scheme.onSurface & 0x00FFFFFF) | 0x66000000);
    s.letterSpacing = 1.2;
    return s;
  });
  l->setContentsMargins(8, 12, 8, 4);
  return l;
}

}  // namespace

WelcomeDialog::WelcomeDialog(WelcomeDialogServices services, std::function<void()> close, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), close_(std::move(close)) {
  setObjectName(QStringLiteral("welcomeDialog"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (s_.account) {
    // Account changes may be told on another thread: rebuild on ours.
    QPointer<WelcomeDialog> self(this);
    accountListener_ = s_.account->addListener([self] {
      QMetaObject::invokeMethod(qApp, [self] {
        if (self) self->rebuild();
      });
    });
  }
  rebuild();
}

WelcomeDialog::~WelcomeDialog() {
  if (s_.account) s_.account->removeListener(accountListener_);
  if (s_.hasSeenWelcomeDialog && s_.markWelcomeDialogSeen && !s_.hasSeenWelcomeDialog()) {
    auto mark = s_.markWelcomeDialogSeen;
    QTimer::singleShot(0, [mark] { mark(); });  // after the current frame
  }
}

void WelcomeDialog::runAfterClose(std::function<void()> action) {
  auto close = close_;
  if (close) close();
  if (action) action();
}

void WelcomeDialog::rebuild() {
  if (content_) content_->deleteLater();
  content_ = new QWidget();
  auto* col = new QVBoxLayout(content_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* title = new ThemedLabel(QStringLiteral("Help & Getting Started"), [] { return appTheme().text.titleLarge.withWeight(700); });
  col->addWidget(title);
  col->addSpacing(4);
  col->addWidget(new ThemedLabel(QStringLiteral("Quick start guide"), [] {
    return appTheme().text.bodyMedium.withColor((appTheme().scheme.onSurface & 0x00FFFFFF) | 0x80000000);
  }));
  col->addSpacing(12);
  col->addWidget(kestrunDivider());
  col->addWidget(sectionLabel(QStringLiteral("SETUP")));
  const QColor primary = argb(appTheme().scheme.primary);
  const auto user = s_.account ? s_.account->currentUser() : std::nullopt;
  QPointer<WelcomeDialog> self(this);
  const auto open = [self](std::function<void(QWidget*)> target) {
    return [self, target] {
      if (!self) return;
      QWidget* context = self->window();
      self->runAfterClose([target, context] {
        if (target) target(context);
      });
    };
  };
  if (user) {
    const QColor green = QColor::fromRgba(0xFF4CAF50);
    auto* badge = new SurfaceFrame();
    badge->setSurfaceStyle({withOpacity(green, 0.12), Qt::transparent, 0, 6});
    auto* bl = new QHBoxLayout(badge);
    bl->setContentsMargins(8, 2, 8, 2);
    bl->addWidget(new ThemedLabel(QStringLiteral("Signed in"), [] { return TextStyle{11, 500, 0, 0, 0xFF4CAF50}; }));
    col->addWidget(new CompactRow(glyph::circleCheck, green, QStringLiteral("Signed in"), QString::fromStdString(user->email.value_or(std::string())), badge,
                                  open(s_.showSettingsNavigation)));
  } else {
    col->addWidget(new CompactRow(glyph::user, primary, QStringLiteral("Sign in or register"),
                                  QStringLiteral("Required for integrations & cloud sync"), nullptr, open(s_.showLoginView)));
  }
  col->addWidget(new CompactRow(glyph::blocks, primary, QStringLiteral("Add integration"),
                                QStringLiteral("Connect Polar, Oura, Garmin and more"), nullptr, open(s_.openIntegrationsPage)));
  col->addWidget(kestrunDivider());
  col->addWidget(sectionLabel(QStringLiteral("DASHBOARD")));
  col->addWidget(new CompactRow(glyph::settings, primary, QStringLiteral("Settings"),
                                QStringLiteral("Profile, training zones & preferences"), nullptr,
                                open(s_.showSettingsNavigation)));
  col->addWidget(new CompactRow(glyph::plus, primary, QStringLiteral("Add widget"),
                                QStringLiteral("Build your personal analytics dashboard"), nullptr, [self] {
                                  if (!self) return;
                                  auto add = self->s_.openAddWidgetDialog;
                                  self->runAfterClose([add] {
                                    if (add) QTimer::singleShot(0, [add] { add(); });
                                  });
                                }));
  col->addWidget(new CompactRow(glyph::flag, primary, QStringLiteral("Open onboarding"),
                                QStringLiteral("Walk through setup again anytime"), nullptr, [self] {
                                  if (!self) return;
                                  const bool seen = self->s_.hasSeenWelcomeDialog && self->s_.hasSeenWelcomeDialog();
                                  auto mark = self->s_.markWelcomeDialogSeen;
                                  auto wizard = self->s_.openOnboardingWizard;
                                  QWidget* context = self->window();
                                  self->runAfterClose([seen, mark, wizard, context] {
                                    if (!seen && mark) mark();
                                    if (wizard) wizard(context);
                                  });
                                }));
  col->addStretch(1);
  layout()->addWidget(content_);
}

void WelcomeDialog::show(QWidget* context, WelcomeDialogServices services) {
  auto closer = std::make_shared<std::function<void()>>();
  KestrunDialogOptions o;
  o.useBottomSheet = true;
  auto* dialog = new WelcomeDialog(std::move(services), [closer] {
    if (*closer) (*closer)();
  });
  auto* scroll = new QScrollArea();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(dialog);
  scroll->setMinimumSize(420, 520);
  KestrunDialog::show<int>(context, scroll, std::nullopt, o);
  const auto overlays = ModalOverlay::openOverlays(hostWindowOf(context));
  if (!overlays.isEmpty()) {
    QPointer<ModalOverlay> guard(overlays.last());
    *closer = [guard] {
      if (guard) guard->finish(std::nullopt);
    };
  }
}

void bindWelcomeDialogSettings(WelcomeDialogServices& services, std::shared_ptr<SettingsNotifier> notifier) {
  services.hasSeenWelcomeDialog = [notifier] { return notifier && notifier->settings().hasSeenWelcomeDialog; };
  services.markWelcomeDialogSeen = [notifier] {
    if (!notifier) return;
    SettingsModel s = notifier->settings();
    s.hasSeenWelcomeDialog = true;
    notifier->updateSettings(s);
  };
}

}  // namespace kestrun
