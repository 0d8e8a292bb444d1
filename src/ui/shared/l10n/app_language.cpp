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
AppLanguage appLanguageOf(const QWidget* context) { return resolverSlot() ? resolverSlot()(context) : AppLanguage::none; }

void bindAppLanguageToLocaleProvider(std::shared_ptr<LocaleProvider> provider) {
  setAppLanguageResolver([provider](const QWidget*) {
    const std::string code = provider && provider->locale() ? *provider->locale()
                                                            : QLocale::system().name().toStdString();
    return code.rfind("fi", 0) == 0 ? AppLanguage::finnish : AppLanguage::english;
  });
}

void configureKestrunSnackbarLocalization() {
  setKestrunSnackbarDismissLabelResolver([](const QWidget* context, SnackbarType type) -> std::optional<QString> {
    if (type == SnackbarType::error) return isFinnish(context) ? QStringLiteral("Sulje") : QStringLiteral("Close");
    return QStringLiteral("OK");
  });
}

}  // namespace kestrun
