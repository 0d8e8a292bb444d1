#include "ui/navigation/commands/macos_platform_menu_bar.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "core/kernel/service_container.h"
#include "ui/navigation/commands/global_menu_action_coordinator.h"
#include "ui/navigation/navigation_registry.h"

namespace kestrun {
namespace {

// The label with its key shown in the menu, but not bound.
QString withShownKey(const QString& label, const QKeySequence& keys) {
  return label + QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
}

void withCoordinator(void (GlobalMenuActionCoordinator::*action)()) {
  if (auto coordinator = ServiceContainer::instance().tryFind<GlobalMenuActionCoordinator>()) (coordinator.get()->*action)();
}

// Sends a text-editing intent to the focused text field.
void editFocused(const char* lineEdit, const char* textEdit) {
  QWidget* focus = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(focus)) QMetaObject::invokeMethod(focus, lineEdit);
  else if (qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) QMetaObject::invokeMethod(focus, textEdit);
}

}  // namespace

MacOSPlatformMenuBar::MacOSPlatformMenuBar(QWidget* parent) : QMenuBar(parent) {
  setObjectName(QStringLiteral("platformMenuBar"));
  setNativeMenuBar(false);
  const ViewOpeners& openers = navigationRegistry().openers;

  QMenu* file = addMenu(QStringLiteral("File"));
  if (openers.manualImportTrainingSession) {
    QAction* import = file->addAction(QStringLiteral("Import Training File\u2026"), [] {
      withCoordinator(&GlobalMenuActionCoordinator::importTrainingFile);
    });
    import->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
  }
  if (openers.showSettingsNavigation) {
    QAction* settings =
        file->addAction(QStringLiteral("Open Settings"), [] { withCoordinator(&GlobalMenuActionCoordinator::openSettings); });
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
  }
  if (!file->isEmpty()) file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("Quit"), [] { QApplication::closeAllWindows(); });
  quit->setShortcut(QKeySequence::Quit);
  quit->setMenuRole(QAction::QuitRole);

  QMenu* edit = addMenu(QStringLiteral("Edit"));
  struct EditItem {
    const char* label;
    QKeySequence::StandardKey keys;
    const char* lineEdit;
    const char* textEdit;
  };
  for (const EditItem& item : {EditItem{"Undo", QKeySequence::Undo, "undo", "undo"},
                               EditItem{"Redo", QKeySequence::Redo, "redo", "redo"},
                               EditItem{"Cut", QKeySequence::Cut, "cut", "cut"},
                               EditItem{"Copy", QKeySequence::Copy, "copy", "copy"},
                               EditItem{"Paste", QKeySequence::Paste, "paste", "paste"},
                               EditItem{"Select All", QKeySequence::SelectAll, "selectAll", "selectAll"}}) {
    edit->addAction(withShownKey(QString::fromLatin1(item.label), QKeySequence(item.keys)),
                    [item] { editFocused(item.lineEdit, item.textEdit); });
  }

  QMenu* view = addMenu(QStringLiteral("View"));
  view->addAction(withShownKey(QStringLiteral("Open Command Palette"), QKeySequence(QStringLiteral("Ctrl+Shift+P"))),
                  [] { withCoordinator(&GlobalMenuActionCoordinator::openCommandPalette); });
  view->addAction(withShownKey(QStringLiteral("Refresh Dashboard"), QKeySequence(QStringLiteral("Ctrl+R"))),
                  [] { withCoordinator(&GlobalMenuActionCoordinator::refreshDashboard); });
  view->addSeparator();
  view->addAction(QStringLiteral("Minimize"), [this] {
    if (QWidget* w = window()) w->showMinimized();
  });
  QAction* fullScreen = view->addAction(QStringLiteral("Toggle Full Screen"), [this] {
    QWidget* w = window();
    if (!w) return;
    if (w->isFullScreen()) w->showNormal();
    else w->showFullScreen();
  });
  fullScreen->setShortcut(QKeySequence::FullScreen);

  QMenu* help = addMenu(QStringLiteral("Help"));
  help->addAction(QStringLiteral("Kestrun Help"), [] { withCoordinator(&GlobalMenuActionCoordinator::openHelpPlaceholder); });
}

QAction* MacOSPlatformMenuBar::findItem(const QString& label) const {
  for (QAction* menu : actions())
    if (menu->menu())
      for (QAction* item : menu->menu()->actions())
        if (item->text().section(QLatin1Char('\t'), 0, 0) == label) return item;
  return nullptr;
}

}  // namespace kestrun
