#include "ui/shared/account_header/ios_user_account_header.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/ui_rules/text_rules.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/form/ios_settings.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

KestrunUserAvatar::KestrunUserAvatar(const QString& displayName, const QString& email, double size, QWidget* parent)
    : QWidget(parent),
      initials_(QString::fromStdString(userInitials(displayName.toStdString(), email.toStdString()))),
      size_(size) {
  setFixedSize(static_cast<int>(size), static_cast<int>(size));
  setObjectName(QStringLiteral("userAvatar"));
}

double KestrunUserAvatar::fontSize() const { return std::max(14.0, std::min(28.0, 0.38 * size_)); }

void KestrunUserAvatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(ThemeManager::instance().isDark() ? 0xFF0A84FF : 0xFF007AFF));
  p.drawEllipse(QRectF(rect()));
  p.setFont(TextStyle{fontSize(), 600, 1.0, 0, 0xFFFFFFFF}.font());
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, initials_);
}

QString IosUserAccountHeader::shownName(const KestrunUserInfo& info) {
  return QString::fromStdString(info.user.displayName.empty() ? info.user.email : info.user.displayName);
}

IosUserAccountHeader::IosUserAccountHeader(std::optional<KestrunUserInfo> user, std::function<void()> onTap,
                                           std::function<void(QWidget*)> openSignIn, QWidget* parent)
    : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  IosSettingsListTileOptions o;
  if (!user) {
    o.title = QStringLiteral("Sign in to Kestrun");
    auto* box = new SurfaceFrame();
    box->setFixedSize(32, 32);
    box->setSurfaceStyle({Qt::transparent, Qt::transparent, 0, 6});
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new GlyphLabel(glyph::user, 18, QColor(Qt::white)), 0, Qt::AlignCenter);
    o.leading = box;
    o.minHeight = 44;
    o.type = IosSettingsListTileType::navigation;
    o.onTap = [this, openSignIn] {
      if (openSignIn) openSignIn(this);
    };
  } else {
    o.title = shownName(*user);
    o.leading = new KestrunUserAvatar(QString::fromStdString(user->user.displayName),
                                      QString::fromStdString(user->user.email), 58);
    o.leadingSize = 58;
    o.minHeight = 74;
    o.type = onTap ? IosSettingsListTileType::navigation : IosSettingsListTileType::info;
    o.onTap = onTap;
  }
  auto* tile = new IosSettingsListTile(o);
  tile->setObjectName(QStringLiteral("accountTile"));
  l->addWidget(new IosSettingsSection({tile}));
}

IosUserAccountHeaderFromProvider::IosUserAccountHeaderFromProvider(std::shared_ptr<AccountState> state,
                                                                   std::function<void()> onTap,
                                                                   std::function<void(QWidget*)> openSignIn,
                                                                   QWidget* parent)
    : QWidget(parent), state_(std::move(state)), onTap_(std::move(onTap)), openSignIn_(std::move(openSignIn)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  // Account changes may be told on another thread: rebuild on ours.
  QPointer<IosUserAccountHeaderFromProvider> self(this);
  listener_ = state_->addListener([self] {
    QMetaObject::invokeMethod(qApp, [self] {
      if (self) self->rebuild();
    });
  });
  rebuild();
}

IosUserAccountHeaderFromProvider::~IosUserAccountHeaderFromProvider() { state_->removeListener(listener_); }

void IosUserAccountHeaderFromProvider::rebuild() {
  if (header_) header_->deleteLater();
  header_ = new IosUserAccountHeader(state_->userInfo(), onTap_, openSignIn_);
  layout()->addWidget(header_);
}

}  // namespace kestrun
