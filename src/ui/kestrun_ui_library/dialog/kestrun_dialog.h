#pragma once
// Every modal question of the app: one call that looks right in a desktop window and on a phone-sized
// one. Results are futures that complete when the surface closes: the value it closed with, or empty
// when it was dismissed (barrier click, Escape, drag, close or Cancel).
#include <QFuture>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrun {

enum class KestrunDialogActionStyle { cancel, primary, destructive };

template <class T>
struct KestrunDialogAction {
  QString label;
  std::optional<T> value;
  KestrunDialogActionStyle style = KestrunDialogActionStyle::primary;
};

struct KestrunDialogOptions {
  QString title;
  QString message;
  bool barrierDismissible = true;
  std::optional<QColor> barrierColor;
  std::optional<double> maxWidth;   // desktop only
  std::optional<double> maxHeight;  // phone only
  bool useBottomSheet = false;      // phone only
  bool useKitDialog = true;         // desktop only
};

struct KestrunPageSheetOptions {
  std::optional<QColor> barrierColor;
  double initialHeightRatio = 0.92;
  double minHeightRatio = 0.5;
  double maxHeightRatio = 0.92;
  QWidget* leading = nullptr;
  QWidget* trailing = nullptr;
  QString title;
  bool showHandle = true;
  bool showCloseButton = true;
};

class ModalOverlay;

class KestrunDialog {
 public:
  // Closes the surface a builder's widget lives in, with an index the template maps to its value.
  using Closer = std::function<void(std::optional<int>)>;
  struct ActionSpec {
    QString label;
    KestrunDialogActionStyle style;
  };

  static bool useNativePresentation(const QWidget* context);

  // `content` null is the empty placeholder: with actions that is the message form.
  template <class T>
  static QFuture<std::optional<T>> show(QWidget* context, QWidget* content,
                                        std::optional<std::vector<KestrunDialogAction<T>>> actions,
                                        const KestrunDialogOptions& options = {}) {
    std::vector<ActionSpec> specs;
    std::vector<std::optional<T>> values;
    if (actions)
      for (const auto& a : *actions) {
        specs.push_back({a.label, a.style});
        values.push_back(a.value);
      }
    return mapIndex<T>(showIndexed(context, content, actions ? &specs : nullptr, options), std::move(values));
  }

  template <class T>
  static QFuture<std::optional<T>> alert(QWidget* context, std::vector<KestrunDialogAction<T>> actions,
                                         const QString& message, const QString& title, bool barrierDismissible = true) {
    KestrunDialogOptions o;
    o.title = title;
    o.message = message;
    o.barrierDismissible = barrierDismissible;
    return show<T>(context, nullptr, std::move(actions), o);
  }

  static QFuture<std::optional<bool>> confirm(QWidget* context, const QString& message, const QString& confirmLabel,
                                              const QString& title, const QString& cancelText = QStringLiteral("Cancel"));
  static QFuture<std::optional<bool>> confirmDestructive(QWidget* context, const QString& message, const QString& title,
                                                         const QString& cancelText = QStringLiteral("Cancel"),
                                                         const QString& deleteText = QStringLiteral("Delete"));

  // The builder gets a closer; a desktop builder usually returns a KestrunDialogChrome with asDialog true.
  template <class T>
  static QFuture<std::optional<T>> showBuilder(QWidget* context,
                                               std::function<QWidget*(std::function<void(std::optional<T>)>)> builder,
                                               const QString& title = {}, bool usePageSheet = false) {
    auto slot = std::make_shared<std::optional<T>>();
    auto future = showBuilderIndexed(
        context, [builder, slot](Closer close) {
          return builder([slot, close](std::optional<T> v) {
            *slot = std::move(v);
            close(0);
          });
        },
        title, usePageSheet);
    return future.then([slot](std::optional<int>) { return *slot; });
  }

  template <class T>
  static QFuture<std::optional<T>> showPageSheet(QWidget* context,
                                                 std::function<QWidget*(std::function<void(std::optional<T>)>)> builder,
                                                 const KestrunPageSheetOptions& options = {}) {
    auto slot = std::make_shared<std::optional<T>>();
    auto future = showPageSheetIndexed(
        context, [builder, slot](Closer close) {
          return builder([slot, close](std::optional<T> v) {
            *slot = std::move(v);
            close(0);
          });
        },
        options);
    return future.then([slot](std::optional<int>) { return *slot; });
  }

  static QFuture<std::optional<int>> showNumberPicker(QWidget* context, int initialValue, int maximum, int minimum,
                                                      const QString& title, const QString& suffix = {});

  template <class T>
  static QFuture<std::optional<T>> showPicker(QWidget* context, std::function<QString(const T&)> itemBuilder,
                                              const std::optional<T>& selected, const std::vector<T>& options,
                                              const QString& title) {
    std::vector<QString> labels;
    int selectedIndex = -1;
    for (size_t i = 0; i < options.size(); ++i) {
      labels.push_back(itemBuilder(options[i]));
      if (selected && selectedIndex < 0 && options[i] == *selected) selectedIndex = static_cast<int>(i);
    }
    std::vector<std::optional<T>> values(options.begin(), options.end());
    return mapIndex<T>(showPickerIndexed(context, labels, selectedIndex, title), std::move(values));
  }

  template <class T>
  static QFuture<std::optional<T>> showPickerWithLabel(QWidget* context, std::function<QString(const T&)> label,
                                                       const QString& title, const std::optional<T>& selected,
                                                       const std::vector<T>& options) {
    std::vector<QString> labels;
    int selectedIndex = -1;
    for (size_t i = 0; i < options.size(); ++i) {
      labels.push_back(label(options[i]));
      if (selected && selectedIndex < 0 && options[i] == *selected) selectedIndex = static_cast<int>(i);
    }
    std::vector<std::optional<T>> values(options.begin(), options.end());
    return mapIndex<T>(showPickerWithLabelIndexed(context, labels, selectedIndex, title), std::move(values));
  }

  // A borderless check icon button for page-sheet headers; it does not close the sheet by itself.
  static QWidget* pageSheetTrailingConfirm(std::function<void()> onPressed);

  // Index-based cores of the templates.
  static QFuture<std::optional<int>> showIndexed(QWidget* context, QWidget* content, const std::vector<ActionSpec>* actions,
                                                 const KestrunDialogOptions& options);
  static QFuture<std::optional<int>> showBuilderIndexed(QWidget* context, std::function<QWidget*(Closer)> builder,
                                                        const QString& title, bool usePageSheet);
  static QFuture<std::optional<int>> showPageSheetIndexed(QWidget* context, std::function<QWidget*(Closer)> builder,
                                                          const KestrunPageSheetOptions& options);
  static QFuture<std::optional<int>> showPickerIndexed(QWidget* context, const std::vector<QString>& labels,
                                                       int selectedIndex, const QString& title);
  static QFuture<std::optional<int>> showPickerWithLabelIndexed(QWidget* context, const std::vector<QString>& labels,
                                                                int selectedIndex, const QString& title);

 private:
  template <class T>
  static QFuture<std::optional<T>> mapIndex(QFuture<std::optional<int>> f, std::vector<std::optional<T>> values) {
    return f.then([values = std::move(values)](std::optional<int> i) -> std::optional<T> {
      if (!i || *i < 0 || static_cast<size_t>(*i) >= values.size()) return std::nullopt;
      return values[static_cast<size_t>(*i)];
    });
  }
};

// The frame a screen puts around its own dialog body: the kit dialog (asDialog) or a bare column for a page sheet.
class KestrunDialogChrome : public QWidget {
  Q_OBJECT
 public:
  KestrunDialogChrome(bool asDialog, QWidget* child, const QString& title = {}, const QString& description = {},
                      const QList<QWidget*>& actions = {}, double maxWidth = -1, QWidget* parent = nullptr);
  bool asDialog() const { return asDialog_; }

 private:
  bool asDialog_;
};

// The adaptive alert: a plain alert dialog on a phone-sized window, the kit's standard dialog on the desktop.
class KestrunAlertDialog : public QWidget {
  Q_OBJECT
 public:
  KestrunAlertDialog(const QString& title, QWidget* content, const QList<QWidget*>& actions, double maxWidth = -1,
                     QWidget* parent = nullptr);
};

// Shows the builder's widget: as a plain modal dialog on a phone-sized window, as the kit's dialog (barrier
// black at 80 %) on the desktop.
QFuture<std::optional<int>> showKestrunAlertDialog(QWidget* context, std::function<QWidget*(KestrunDialog::Closer)> builder,
                                                   bool barrierDismissible = true);

// The kit dialog surface: heading, description, body, right-aligned buttons.
QWidget* buildKitDialogPanel(const QString& title, const QString& description, QWidget* body,
                             const QList<QWidget*>& buttons, double maxWidth);

}  // namespace kestrun
