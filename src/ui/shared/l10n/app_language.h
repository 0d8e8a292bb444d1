#pragma once
// Which of the app's text tables is active for a view. The app installs its localisation's answer; until
// then (and for views above the app's localisations) there is none, and the English texts apply.
#include <functional>

class QWidget;

namespace kestrun {

enum class AppLanguage { none, english, finnish };

using AppLanguageResolver = std::function<AppLanguage(const QWidget* context)>;
void setAppLanguageResolver(AppLanguageResolver resolver);
AppLanguage appLanguageOf(const QWidget* context);
inline bool isFinnish(const QWidget* context) { return appLanguageOf(context) == AppLanguage::finnish; }

// Installs the localised dismiss labels of notices ("Sulje" for errors under the Finnish texts).
void configureKestrunSnackbarLocalization();

}  // namespace kestrun
