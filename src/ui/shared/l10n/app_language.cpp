#include "ui/shared/l10n/app_language.h"

#include <QLocale>

#include "core/settings/locale_provider.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"

namespace kestrun {
namespace {
AppLanguageResolver& resolverSlot() {
  static AppLanguageResolver r;
  return r;
}
}  // namespace

void setAppLanguageResolver(AppLanguageResolver resolver) { resolverSlot() = std::move(resolver); }
std::optional<AppLanguage> appLanguageOf(const QWidget* context) {
  return resolverSlot() ? resolverSlot()(context) : std::nullopt;
}

void bindAppLanguageToLocaleProvider(std::shared_ptr<LocaleProvider> provider) {
  setAppLanguageResolver([provider](const QWidget*) -> std::optional<AppLanguage> {
    const std::string code = provider && provider->locale() ? *provider->locale()
                                                            : QLocale::system().name().toStdString();
    return languageCodeOf(code) == "fi" ? AppLanguage::fi : AppLanguage::en;
  });
}

void configureKestrunSnackbarLocalization() {
  setKestrunSnackbarDismissLabelResolver([](const QWidget* context, SnackbarType type) -> std::optional<QString> {
    if (type != SnackbarType::error) return QStringLiteral("OK");
    const auto language = appLanguageOf(context);
    if (!language) return QStringLiteral("Close");  // above the app's localisations
    return QString::fromStdString(lookupAppLocalizations(*language == AppLanguage::fi ? "fi" : "en").close());
  });
}

}  // namespace kestrun
