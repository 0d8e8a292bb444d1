#include "ui/kestrun_ui_library/theme/theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

inline void initKestrunUiResources() { Q_INIT_RESOURCE(kestrun_ui_resources); }

namespace kestrun {
namespace {

QString gIconFamily;

// Text fields and buttons draw their own frames; the proxy only evens out a few metrics of the base style.
class KestrunProxyStyle : public QProxyStyle {
 public:
  KestrunProxyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_SmallIconSize:
      case PM_ButtonIconSize: return 16;
      case PM_ToolTipLabelFrameWidth: return 0;
      default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 500;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

QString css(Argb c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg((c >> 16) & 0xFF)
      .arg((c >> 8) & 0xFF)
      .arg(c & 0xFF)
      .arg(QString::number(((c >> 24) & 0xFF) / 255.0, 'f', 3));
}

}  // namespace

void ensureKitResources() {
  static bool done = false;
  if (done) return;
  done = true;
  initKestrunUiResources();
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/kestrun_ui_library/fonts/lucide.ttf"));
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  gIconFamily = families.isEmpty() ? QStringLiteral("lucide") : families.first();
  // Inter and JetBrains Mono come from the Debian font packages.
  const struct {
    const char* dir;
    QStringList files;
  } sets[] = {
      {"/usr/share/fonts/opentype/inter",
       {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf"}},
      {"/usr/share/fonts/truetype/jetbrains-mono", {"JetBrainsMono-Regular.ttf", "JetBrainsMono-Bold.ttf"}},
  };
  if (!QFontDatabase::families().contains(QStringLiteral("Inter")))
    for (const auto& set : sets)
      for (const QString& f : set.files) QFontDatabase::addApplicationFont(QDir(set.dir).filePath(f));
  QFont::insertSubstitution(QStringLiteral("JetBrainsMono"), QStringLiteral("JetBrains Mono"));
  QFont::insertSubstitution(QStringLiteral("monospace"), QStringLiteral("JetBrains Mono"));
}

QString iconFontFamily() {
  ensureKitResources();
  return gIconFamily;
}

ThemeManager& ThemeManager::instance() {
  static ThemeManager* manager = new ThemeManager();
  return *manager;
}

ThemeManager::ThemeManager() : app_(kestrunThemeLight()), kit_(kitThemeLight()) {}

void ThemeManager::install() {
  ensureKitResources();
  if (!installed_ && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    installed_ = true;
    QApplication::setStyle(new KestrunProxyStyle());
    QFont base(QStringLiteral("Inter"));
    base.setPixelSize(13);
    QApplication::setFont(base);
  }
  apply();
}

void ThemeManager::setDarkMode(bool dark) {
  if (dark == dark_ && installed_) return;
  dark_ = dark;
  app_ = dark ? kestrunThemeDark() : kestrunThemeLight();
  kit_ = dark ? kitThemeDark() : kitThemeLight();
  install();
  emit themeChanged();
}

QString ThemeManager::applicationStyleSheet() const {
  const AppTheme& t = app_;
  return QStringLiteral(
             "QToolTip { padding: 4px 6px; background: %1; color: %2; border: none; border-radius: 4px;"
             " font-family: Inter; font-size: 11px; }"
             "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
             "QLineEdit, QPlainTextEdit, QTextEdit { selection-background-color: %3; }")
      .arg(css(t.tooltipBackground), css(t.tooltipText), css(t.selectionColor));
}

void ThemeManager::apply() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  const AppTheme& t = app_;
  QPalette p;
  p.setColor(QPalette::Window, argb(t.scaffoldBackground));
  p.setColor(QPalette::WindowText, argb(t.scheme.onSurface));
  p.setColor(QPalette::Base, argb(t.scheme.surface));
  p.setColor(QPalette::AlternateBase, argb(t.scheme.surfaceContainerLow));
  p.setColor(QPalette::Text, argb(t.scheme.onSurface));
  p.setColor(QPalette::Button, argb(t.scheme.surface));
  p.setColor(QPalette::ButtonText, argb(t.scheme.onSurface));
  p.setColor(QPalette::Highlight, argb(t.selectionColor | 0xFF000000));
  p.setColor(QPalette::HighlightedText, argb(t.scheme.onSurface));
  p.setColor(QPalette::ToolTipBase, argb(t.tooltipBackground));
  p.setColor(QPalette::ToolTipText, argb(t.tooltipText));
  p.setColor(QPalette::PlaceholderText, argb(t.isDark() ? 0xFFBDBDBD : 0xFF757575));
  p.setColor(QPalette::Mid, argb(t.scheme.outlineVariant));
  p.setColor(QPalette::Light, argb(t.scheme.surfaceContainerHigh));
  p.setColor(QPalette::Link, argb(0xFF2196F3));
  p.setColor(QPalette::Disabled, QPalette::Text, withOpacity(argb(t.scheme.onSurface), 0.38));
  p.setColor(QPalette::Disabled, QPalette::WindowText, withOpacity(argb(t.scheme.onSurface), 0.38));
  QApplication::setPalette(p);
  app->setStyleSheet(applicationStyleSheet());
}

}  // namespace kestrun
