#pragma once
// A JSON document shown read-only in a bordered, scrolling box: pretty-printed, monospace, keys, strings,
// numbers, booleans and null in their own colours, selectable for copying.
#include <QWidget>
#include <optional>

#include "core/kernel/json.h"

class QTextBrowser;

namespace kestrun {

class JsonHighlightedWidget : public QWidget {
  Q_OBJECT
 public:
  // Text is decoded when it can be (and shown as it is otherwise); a value is encoded.
  explicit JsonHighlightedWidget(const QString& text, std::optional<QSize> maxSize = {}, QWidget* parent = nullptr);
  explicit JsonHighlightedWidget(const Json& value, std::optional<QSize> maxSize = {}, QWidget* parent = nullptr);
  QString shownText() const;
  QString html() const;
  QTextBrowser* textView() const { return view_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void build(const std::string& text, std::optional<QSize> maxSize);
  QTextBrowser* view_;
};

}  // namespace kestrun
