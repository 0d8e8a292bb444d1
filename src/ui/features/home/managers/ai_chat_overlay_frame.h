#pragma once
// The floating frame of the dashboard's AI panels (a dimmed backdrop and a 400-wide card at a position),
// as the overlay manager asks for it. The home page provides the frame; the manager only says what goes
// in it and where.
#include <QMargins>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kestrun {

struct AiChatOverlayFrameOptions {
  QString title;
  std::function<void()> onClose;  // every way out of the frame goes through it
  std::optional<double> left;
  std::optional<double> top;
  std::optional<double> right;
  double width = 400;
  double maxHeight = 0;
  bool showHeader = false;
  bool showDivider = false;
  bool highlightBorder = false;
  QMargins contentPadding;
};

class AiChatOverlayFrameBuilder {
 public:
  virtual ~AiChatOverlayFrameBuilder() = default;
  // A frame over `window` holding `content` (the frame owns it), shown in the window's overlay layer.
  virtual QWidget* build(QWidget* window, QWidget* content, const AiChatOverlayFrameOptions& options) = 0;
};

}  // namespace kestrun
