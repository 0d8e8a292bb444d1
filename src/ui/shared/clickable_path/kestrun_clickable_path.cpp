#include "ui/shared/clickable_path/kestrun_clickable_path.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

bool DesktopFolderOpener::openFolder(const QString& absolutePath) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
}

ClickablePathOpenResult openFolderInsideRoot(const QString& path, const QString& allowedRoot, FolderOpener& opener) {
  const QString target = QDir::cleanPath(QDir(path).absolutePath());
  const QString root = QDir::cleanPath(QDir(allowedRoot).absolutePath());
  if (root.isEmpty() || !(target == root || target.startsWith(root + QLatin1Char('/'))))
    return {false, QStringLiteral("the path lies outside the data folder: ") + target};
  const QFileInfo info(target);
  if (info.exists() && !info.isDir()) return {false, QStringLiteral("the path is not a folder: ") + target};
  if (!info.exists()) {
    getLogger().info(("Creating directory: " + path).toStdString());
    if (!QDir().mkpath(target)) return {false, QStringLiteral("the folder cannot be created: ") + target};
  }
  // Symbolic links may lead out of the data folder; the resolved folder must stay inside too.
  const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
  const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
  if (!canonicalRoot.isEmpty() && !(canonicalTarget == canonicalRoot || canonicalTarget.startsWith(canonicalRoot + '/')))
    return {false, QStringLiteral("the path lies outside the data folder: ") + canonicalTarget};
  if (!opener.openFolder(target)) return {false, QStringLiteral("the file browser did not open ") + target};
  return {true, {}};
}

namespace {
class LinkArea : public QWidget {
 public:
  LinkArea(std::function<void()> onPrimary, std::function<void(QPoint)> onSecondary)
      : onPrimary_(std::move(onPrimary)), onSecondary_(std::move(onSecondary)) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click to open in file explorer"));
    setObjectName(QStringLiteral("pathLink"));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!rect().contains(e->position().toPoint())) return;
    if (e->button() == Qt::LeftButton) onPrimary_();
    else if (e->button() == Qt::RightButton) onSecondary_(e->globalPosition().toPoint());
  }

 private:
  std::function<void()> onPrimary_;
  std::function<void(QPoint)> onSecondary_;
};
}  // namespace

KestrunClickablePath::KestrunClickablePath(const QString& label, const QString& path, PathStyle style, char32_t icon,
                                           Services services, QWidget* parent)
    : QWidget(parent), label_(label), path_(path), style_(style), icon_(icon), services_(std::move(services)) {
  if (!services_.opener) services_.opener = std::make_shared<DesktopFolderOpener>();
  if (!services_.dataFolder) services_.dataFolder = [] { return QString::fromStdString(getKestrunAppDirectory()); };
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* link = new LinkArea([this] { openFolder(); }, [this](QPoint g) { showContextMenuAt(g); });
  link_ = link;
  auto* col = new QVBoxLayout(link);
  const auto primary = [] { return appTheme().scheme.primary; };
  if (style_ == PathStyle::card) {
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(4);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    row->addWidget(new GlyphLabel(icon_, 14, argb(primary())));
    row->addWidget(new ThemedLabel(label_, [primary] { return appTheme().text.labelSmall.withColor(primary()).withWeight(500); }));
    row->addStretch(1);
    row->addWidget(new GlyphLabel(glyph::externalLink, 12, withOpacity(argb(primary()), 0.7)));
    col->addLayout(row);
    auto* text = new ThemedLabel(path_, [primary] {
      TextStyle s = appTheme().text.bodySmall.withColor(primary());
      s.family = QStringLiteral("JetBrainsMono");
      return s;
    });
    text->setObjectName(QStringLiteral("pathText"));
    text->setWordWrap(true);
    QFont f = text->label()->font();
    f.setUnderline(true);
    text->label()->setFont(f);
    text->label()->setMaximumHeight(QFontMetrics(f).lineSpacing() * 2);
    col->addWidget(text);
  } else {
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(new ThemedLabel(label_, [] { return appTheme().text.titleSmall; }));
    auto* text = new ThemedLabel(path_, [] { return appTheme().text.labelMedium.withColor(0xFF2196F3); });
    text->setObjectName(QStringLiteral("pathText"));
    QFont f = text->label()->font();
    f.setUnderline(true);
    text->label()->setFont(f);
    col->addWidget(text);
  }
  outer->addWidget(link);
}

void KestrunClickablePath::openFolder() {
  try {
    const auto result = openFolderInsideRoot(path_, services_.dataFolder(), *services_.opener);
    if (!result.opened) throw std::runtime_error(result.error.toStdString());
  } catch (const std::exception& e) {
    getLogger().error("Error opening file location", e.what());
    if (isVisible()) showKestrunErrorSnackbar(this, QStringLiteral("Could not open file location"));
  }
}

void KestrunClickablePath::copyPath() {
  QApplication::clipboard()->setText(path_);
  showKestrunSuccessSnackbar(this, QStringLiteral("Path copied to clipboard"));
}

void KestrunClickablePath::showContextMenuAt(const QPoint& globalPos) {
  QPointer<KestrunClickablePath> self(this);
  std::vector<KestrunMenuItem> items = {
      {glyph::copy, QStringLiteral("Copy to clipboard"), [self] {
         if (self) self->copyPath();
       }},
      {icon_, QStringLiteral("Open in file explorer"), [self] {
         if (self) self->openFolder();
       }},
  };
  const QPoint local = window()->mapFromGlobal(globalPos);
  showMenu(this, std::move(items), {double(local.x()), double(local.y()), 0, 0});
}

void KestrunClickablePath::paintEvent(QPaintEvent*) {
  if (style_ != PathStyle::card) return;
  const ColorScheme& s = appTheme().scheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(argb(s.outline), 0.3), 1));
  p.setBrush(withOpacity(argb(s.surfaceContainerHighest), 0.5));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

}  // namespace kestrun
