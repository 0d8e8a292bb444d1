#pragma once
// Short notices. They prefer a toast on the window's toaster and fall back to a bottom snackbar of the
// window (4 s) when no toaster can be found; with neither a window nor a toaster nothing is shown.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/ui_rules/text_rules.h"

class QTimer;

namespace kestrun {

// The toast host of a window: toasts stack at the bottom right above every page.
class KestrunToaster : public QWidget {
  Q_OBJECT
 public:
  static KestrunToaster* install(QWidget* window);
  static KestrunToaster* of(QWidget* context);  // the toaster of the view's window, or null

  void showToast(const QString& message, const QColor& border, QWidget* action);
  void hideCurrent();
  QWidget* currentToast() const { return current_; }
  void setDisplayTimeMs(int ms) { displayMs_ = ms; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit KestrunToaster(QWidget* window);
  void place();

  QWidget* current_ = nullptr;
  QTimer* timer_;
  int displayMs_ = 5000;
};

// The window whose toaster or snackbar serves callers without one of their own (the root navigator).
void setKestrunRootWindow(QWidget* window);
QWidget* kestrunRootWindow();

using SnackbarDismissLabelResolver = std::function<std::optional<QString>(const QWidget*, SnackbarType)>;
void setKestrunSnackbarDismissLabelResolver(SnackbarDismissLabelResolver resolver);

void showKestrunSnackbar(QWidget* context, const QString& message, SnackbarType type, QWidget* action = nullptr);
void showKestrunErrorSnackbar(QWidget* context, const QString& message, QWidget* action = nullptr);
void showKestrunSuccessSnackbar(QWidget* context, const QString& message);
void showKestrunInfoSnackbar(QWidget* context, const QString& message);
void hideKestrunSnackbar(QWidget* context);
QWidget* buildKestrunSnackbarActionButton(const QString& label, std::function<void()> onPressed);
QWidget* buildKestrunSnackbarDismissAction(QWidget* context, SnackbarType type);
QString resolveKestrunSnackbarDismissLabel(const QWidget* context, SnackbarType type);

// The snackbar of a window when it has no toaster.
class KestrunSnackbarBar : public QWidget {
  Q_OBJECT
 public:
  KestrunSnackbarBar(QWidget* window, const QString& message, QWidget* action);
  static KestrunSnackbarBar* currentOf(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
};

}  // namespace kestrun
