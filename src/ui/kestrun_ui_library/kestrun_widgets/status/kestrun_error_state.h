#pragma once
// What a content shows in its place when its query failed (or has a notice): an icon in the severity's
// colour over the message, centred in a column at most 360 wide. The icon is 32 on phone-sized windows
// (narrower than 600) and 48 otherwise. Also the dashboard note's text.
#include <QWidget>

#include "ui/kestrun_ui_library/info_box/kestrun_info_boxes.h"

namespace kestrun {

class GlyphLabel;
class KestrunText;

enum class KestrunErrorStateLayout { section };

// The severity's colour for the theme in force: error the theme's error colour, warning orange, info the
// primary colour, success green.
QColor kestrunNoticeColor(KestrunNoticeSeverity severity);
char32_t kestrunNoticeIcon(KestrunNoticeSeverity severity);

class KestrunErrorState : public QWidget {
  Q_OBJECT
 public:
  KestrunErrorState(const QString& message, KestrunErrorStateLayout layout = KestrunErrorStateLayout::section,
                    KestrunNoticeSeverity severity = KestrunNoticeSeverity::error, QWidget* parent = nullptr);
  QString message() const;
  KestrunNoticeSeverity severity() const { return severity_; }
  double iconSize() const;
  GlyphLabel* icon() const { return icon_; }

 protected:
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void refresh();
  KestrunNoticeSeverity severity_;
  GlyphLabel* icon_;
  KestrunText* message_;
};

// The error state every query-backed content uses: layout section, severity error.
class KestrunErrorText : public KestrunErrorState {
  Q_OBJECT
 public:
  explicit KestrunErrorText(const QString& message, QWidget* parent = nullptr);
};

// A dashboard note: the text in the large body style, filling the width, inset 16.
class NoteWidget : public QWidget {
  Q_OBJECT
 public:
  explicit NoteWidget(const QString& text, QWidget* parent = nullptr);
  QString text() const;

 private:
  KestrunText* text_;
};

}  // namespace kestrun
