#include "ui/account/account_screens.h"

#include <QCoreApplication>
#include <QFrame>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <set>

#include "core/account/account_state.h"
#include "core/kernel/service_container.h"
#include "core/settings/settings_notifier.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/form/ios_settings.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/account_header/ios_user_account_header.h"
#include "ui/shared/data_display/small_data_pieces.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/small_widgets/small_widgets.h"

namespace kestrun {
namespace {

// A round avatar with one white letter; the blue of the phone account header reads in both themes.
class AvatarLetter final : public QWidget {
 public:
  explicit AvatarLetter(QString letter) : letter_(std::move(letter)) {
    setFixedSize(48, 48);
    setObjectName(QStringLiteral("userAvatar"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(ThemeManager::instance().isDark() ? 0x0A84FF : 0x007AFF));
    p.drawEllipse(rect());
    QFont f = appTheme().text.titleLarge.font();
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, letter_);
  }

 private:
  QString letter_;
};

QString accountText(bool fi, const char* en, const char* finnish) {
  return fi ? QString::fromUtf8(finnish) : QString::fromUtf8(en);
}

}  // namespace

QString UserInfoCard::shownName(const KestrunUserInfo& info) {
  return QString::fromStdString(info.user.displayName.empty() ? info.user.email : info.user.displayName);
}

QString UserInfoCard::avatarLetter(const KestrunUserInfo& info) {
  const QString name = shownName(info);
  return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

std::vector<std::string> UserInfoCard::distinctIntegrations(const KestrunUserInfo& info) {
  std::vector<std::string> keys;
  std::set<std::string> seen;
  for (const auto& integration : info.integrations)
    if (seen.insert(integration.name).second) keys.push_back(integration.name);
  return keys;
}

UserInfoCard::UserInfoCard(const KestrunUserInfo& info, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("userInfoCard"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  row->addWidget(new AvatarLetter(avatarLetter(info)));
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* name = new ThemedLabel(shownName(info), [] { return appTheme().text.titleLarge; });
  name->setObjectName(QStringLiteral("userName"));
  names->addWidget(name);
  names->addWidget(new ThemedLabel(QStringLiteral("Signed in"), [] {
    return appTheme().text.bodyMedium.withColor(appTheme().scheme.onSurfaceVariant);
  }));
  row->addLayout(names, 1);
  column->addLayout(row);
  if (!info.integrations.empty()) {
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1").arg(argb(appTheme().dividerColor).name(QColor::HexArgb)));
    column->addWidget(divider);
    column->addWidget(new ThemedLabel(QStringLiteral("Active Integrations"), [] { return appTheme().text.titleMedium; }));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 0, 8, 8);
    for (const std::string& key : distinctIntegrations(info)) flow->addWidget(new IntegrationChip(QString::fromStdString(key)));
    column->addWidget(chips);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  KestrunAdaptiveCard::Options card;
  card.padding = 16;
  layout->addWidget(new KestrunAdaptiveCard(body, card));
}

AccountSettingsMobile::AccountSettingsMobile(std::shared_ptr<AccountState> account, std::function<void()> deleteAccount,
                                             std::function<void(QWidget*)> openSignIn, QWidget* parent)
    : QWidget(parent), account_(std::move(account)), deleteAccount_(std::move(deleteAccount)),
      openSignIn_(std::move(openSignIn)) {
  setObjectName(QStringLiteral("accountSettingsMobile"));
  new QVBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  if (!deleteAccount_) {
    deleteAccount_ = [this] {
      auto settings = ServiceContainer::instance().tryFind<SettingsNotifier>();
      if (!settings) return;
      const bool fi = isFinnish(this);
      QPointer<QWidget> window = this->window();
      // Blocking on the network: a worker; the outcome comes back as a snackbar on the UI thread.
      (void)QtConcurrent::run([settings, fi, window] {
        settings->deleteAccount(
            [window](const UserMessage& message) {
              QMetaObject::invokeMethod(QCoreApplication::instance(), [window, message] {
                if (window) showKestrunSnackbar(window, QString::fromStdString(message.text), message.type);
              });
            },
            fi);
      });
    };
  }
  if (account_) {
    QPointer<AccountSettingsMobile> self(this);
    // The account state may tell from any thread; the page redraws on its own.
    listener_ = account_->addListener([self] {
      QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
        if (self) self->rebuild();
      });
    });
  }
  rebuild();
}

AccountSettingsMobile::~AccountSettingsMobile() {
  if (account_) account_->removeListener(listener_);
}

void AccountSettingsMobile::rebuild() {
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  const bool fi = isFinnish(this);
  const auto info = account_ ? account_->userInfo() : std::nullopt;
  QList<QWidget*> sections;
  if (!info) {
    sections << new IosUserAccountHeaderFromProvider(account_, {}, openSignIn_);
  } else {
    sections << new IosUserAccountHeader(info);
    if (!info->integrations.empty()) {
      QList<QWidget*> rows;
      for (const auto& integration : info->integrations) {
        IosSettingsListTileOptions o;
        o.title = QString::fromStdString(integration.name);
        o.valueText = QStringLiteral("OAUTH");
        o.type = IosSettingsListTileType::info;
        rows << new IosSettingsListTile(o);
      }
      IosSettingsSectionOptions so;
      so.header = accountText(fi, "Connected services", "Yhdistetyt palvelut");
      auto* section = new IosSettingsSection(rows, so);
      section->setObjectName(QStringLiteral("connectedServices"));
      sections << section;
    }
    IosSettingsListTileOptions del;
    del.title = accountText(fi, "Delete account", "Poista tili");
    del.type = IosSettingsListTileType::action;
    del.minHeight = 44;
    del.titleColor = QColor(ThemeManager::instance().isDark() ? 0xFF453A : 0xFF3B30);  // the system red
    del.onTap = [this] { confirmDeletion(); };
    auto* deleteRow = new IosSettingsListTile(del);
    deleteRow->setObjectName(QStringLiteral("deleteAccountRow"));
    IosSettingsSectionOptions danger;
    danger.footer = accountText(fi,
                                "Deleting your account removes your cloud data. Your local dashboards, widgets, training "
                                "templates, and metrics will remain on this device. This action cannot be undone.",
                                "Tilin poistaminen poistaa pilvitietosi. Paikalliset kojelaudat, widgetit, harjoitusmallit "
                                "ja mittaukset säilyvät laitteella. Tätä toimintoa ei voi perua.");
    sections << new IosSettingsSection({deleteRow}, danger);
  }
  auto* gap = new QWidget;
  gap->setFixedHeight(32);
  sections << gap;
  content_ = new KestrunTabletWidthConstraint(new IosSettingsScrollView(sections), 500);
  layout()->addWidget(content_);
}

void AccountSettingsMobile::confirmDeletion() {
  const bool fi = isFinnish(this);
  const QString title = accountText(fi, "Delete account", "Poista tili");
  const QString message =
      accountText(fi, "Are you sure you want to delete your account?", "Haluatko varmasti poistaa tilisi?") +
      QStringLiteral("\n\n") +
      accountText(fi, "Your account credentials and cloud-synced data will be removed.",
                  "Tilisi tunnukset ja pilveen synkronoidut tiedot poistetaan.") +
      QStringLiteral("\n\n") +
      accountText(fi, "Your local data (dashboards, widgets, training templates, metrics) will remain on this device.",
                  "Paikalliset tietosi (kojelaudat, widgetit, harjoitusmallit, mittaukset) säilyvät laitteella.");
  std::vector<KestrunDialogAction<QString>> actions{
      {accountText(fi, "Cancel", "Peruuta"), QStringLiteral("cancel"), KestrunDialogActionStyle::cancel},
      {title, QStringLiteral("delete_account"), KestrunDialogActionStyle::destructive}};
  QPointer<AccountSettingsMobile> self(this);
  KestrunDialog::alert<QString>(this, actions, message, title).then(this, [self](std::optional<QString> answer) {
    if (!self) return;
    const bool confirmed = answer == QStringLiteral("delete_account");
    if (confirmed && self->deleteAccount_) self->deleteAccount_();
    emit self->deletionAnswered(confirmed);
  });
}

}  // namespace kestrun
