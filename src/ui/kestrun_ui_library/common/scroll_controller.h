#pragma once
// The vertical scroll state of a page, created before the scroll view that shows it: the view attaches its
// scroll area, and readers and movers act on that area's vertical position. Movers act only when exactly
// one area is attached, which is what the page's code expects.
#include <QObject>
#include <QPointer>
#include <vector>

class QAbstractScrollArea;

namespace kestrun {

class ScrollController : public QObject {
  Q_OBJECT
 public:
  explicit ScrollController(QObject* parent = nullptr) : QObject(parent) {}

  // An area is detached when it is destroyed.
  void attach(QAbstractScrollArea* area);
  void detach(QAbstractScrollArea* area);
  int clientCount() const;
  bool hasClients() const { return clientCount() > 0; }
  // The single attached area, or null when none or several are attached.
  QAbstractScrollArea* position() const;

  // Of the single attached area (0 without one).
  double offset() const;
  double minScrollExtent() const;
  double maxScrollExtent() const;
  double viewportExtent() const;
  // Moves the single attached area at once, clamped to its extents.
  void jumpTo(double offset);

 private:
  std::vector<QPointer<QAbstractScrollArea>> areas_;
};

}  // namespace kestrun
