#pragma once
// Small pieces several views set up the same way.
#include <functional>

class QScrollArea;
class QVariantAnimation;
class QWidget;

namespace kestrun {

// A frameless, transparent strip that scrolls `row` sideways without scroll bars (tab strips, pill strips).
void setUpSidewaysStrip(QScrollArea* scroll, QWidget* row);

// An opening animation from 0 to 1 over `durationMs` (none while reduced motion is asked for) that reports
// every value and ends on 1; `owner` keeps it. Start it when the view shows.
QVariantAnimation* makeIntroAnimation(QWidget* owner, int durationMs, std::function<void(double)> onValue);

}  // namespace kestrun
