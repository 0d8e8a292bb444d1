#pragma once
// Quiet tinted boxes for short explanations, and the centred panel shown where a list has nothing yet.
#include <QWidget>
#include <optional>

namespace kestrun {

enum class KestrunNoticeSeverity { error, warning, info, success };

class KestrunInfoBox : public QWidget {
  Q_OBJECT
 public:
  explicit KestrunInfoBox(QWidget* child, QWidget* parent = nullptr);
};

class KestrunTextInfoBox : public KestrunInfoBox {
  Q_OBJECT
 public:
  KestrunTextInfoBox(const QString& text, const QString& title = {}, QWidget* parent = nullptr);
};

struct KestrunEmptyStateOptions {
  bool compact = false;
  QWidget* iconWidget = nullptr;
  std::optional<char32_t> icon;
  QString title;
  QString message;
  QWidget* action = nullptr;
  std::optional<double> maxWidth;
  bool scrollable = false;
};

class KestrunEmptyState : public QWidget {
  Q_OBJECT
 public:
  explicit KestrunEmptyState(KestrunEmptyStateOptions options, QWidget* parent = nullptr);
  QWidget* column() const { return column_; }

 private:
  QWidget* column_;
};

}  // namespace kestrun
