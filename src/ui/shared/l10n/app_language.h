#pragma once
// Which of the app's text tables is active for a view. The app installs its localisation's answer; until
// then (and for views above the app's localisations) there is none, and the English texts apply.
#include <functional>
#include <memory>

class QWidget;

namespace kestrun {

enum class AppLanguage { none, english, finnish };

using AppLanguageResolver = std::function<AppLanguage(const QWidget* context)>;
void setAppLanguageResolver(AppLanguageResolver resolver);
AppLanguage appLanguageOf(const QWidget* context);
inline bool isFinnish(const QWidget* context) { return appLanguageOf(context) == AppLanguage::finnish; }

// The app's localisation follows the user's language choice: Finnish for a "fi" code, else (also when the
// choice follows the system) the system language when it is Finnish, else English.
class LocaleProvider;
void bindAppLanguageToLocaleProvider(std::shared_ptr<LocaleProvider> provider);

// Installs the localised dismiss labels of notices ("Sulje" for errors under the Finnish texts).
void configureKestrunSnackbarLocalization();

}  // namespace kestrun
