#pragma once
// How a widget shows its data: one presentation per view, chosen by the stored "view". Presentations are
// immutable values held through WidgetPresentationPtr; the six views without settings share one template.
#include <cstddef>
#include <memory>

#include "core/kernel/json.h"
#include "core/widget_spec/widget_view.h"

namespace kestrun {

class WidgetPresentation;
using WidgetPresentationPtr = std::shared_ptr<const WidgetPresentation>;

class WidgetPresentation {
 public:
  virtual ~WidgetPresentation() = default;
  virtual WidgetView view() const = 0;
  virtual Json toMap() const = 0;  // begins with "view"
  virtual size_t hash() const = 0;
  // Same view and equal members.
  virtual bool equals(const WidgetPresentation& other) const = 0;

  // Dispatches on "view" (exact, case-sensitive). A missing or non-text view throws FormatError, an unknown
  // one ArgumentError, a value of the wrong JSON kind TypeError.
  static WidgetPresentationPtr fromMap(const Json& map);

  template <class T>
  const T* as() const {
    return dynamic_cast<const T*>(this);
  }
};

inline bool operator==(const WidgetPresentation& a, const WidgetPresentation& b) { return a.equals(b); }

// {"view": <name>} alone.
Json plainPresentationMap(WidgetView view);

// A view without settings: every instance of one view equals every other; only "view" is written.
template <WidgetView V>
class PlainWidgetPresentation final : public WidgetPresentation {
 public:
  WidgetView view() const override { return V; }
  Json toMap() const override;  // instantiated for the six views in the .cpp
  size_t hash() const override { return static_cast<size_t>(V) * 0x9e37 + 0x51; }
  bool equals(const WidgetPresentation& other) const override { return other.view() == V; }
};

extern template class PlainWidgetPresentation<WidgetView::trainingSessionTemplate>;
extern template class PlainWidgetPresentation<WidgetView::recentTraining>;
extern template class PlainWidgetPresentation<WidgetView::recentSleep>;
extern template class PlainWidgetPresentation<WidgetView::note>;
extern template class PlainWidgetPresentation<WidgetView::markdown>;
extern template class PlainWidgetPresentation<WidgetView::readiness>;

using TrainingSessionTemplatePresentation = PlainWidgetPresentation<WidgetView::trainingSessionTemplate>;
using RecentTrainingPresentation = PlainWidgetPresentation<WidgetView::recentTraining>;
using RecentSleepPresentation = PlainWidgetPresentation<WidgetView::recentSleep>;
using NotePresentation = PlainWidgetPresentation<WidgetView::note>;
using MarkdownPresentation = PlainWidgetPresentation<WidgetView::markdown>;
using ReadinessPresentation = PlainWidgetPresentation<WidgetView::readiness>;

}  // namespace kestrun
