#pragma once
// The manual editor of the performance widget: the mode (load or power) and, for the power mode, the view
// (curve or rankings), the sport and the unit. Every choice hands a whole new specification to the change
// callback; the presentation being edited is read from the specification once.
#include <QWidget>
#include <functional>

#include "core/widget_spec/data_presentations.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

class KestrunDropdownButton;
class KestrunSegmentedControl;

// "Auto" for the empty text, "Cycling", "Running", "Rowing", "Other", else the text with its first letter
// in upper case.
QString performanceSportLabel(const std::string& sport);
inline const std::vector<std::string> kPerformanceEditorSports{"", "cycling", "running", "rowing", "other"};

class PerformanceWidgetEditor : public QWidget {
  Q_OBJECT

 public:
  PerformanceWidgetEditor(KestrunWidgetSpecV2 specification, std::function<void(const KestrunWidgetSpecV2&)> onChanged,
                          QWidget* parent = nullptr);

  const PerformanceManagementPresentation& presentation() const { return pres_; }
  KestrunSegmentedControl* modeControl() const { return mode_; }
  KestrunSegmentedControl* viewControl() const { return view_; }
  KestrunSegmentedControl* unitControl() const { return unit_; }
  KestrunDropdownButton* sportDropdown() const { return sport_; }
  // Choices as a tap makes them (for tests and the wizard).
  void chooseMode(PerformanceWidgetMode mode);
  void chooseShowRankings(bool showRankings);
  void chooseSport(const std::string& sport);
  void chooseWattsPerKg(bool on);

 private:
  void update(PerformanceManagementPresentation presentation);
  void rebuild();

  KestrunWidgetSpecV2 spec_;
  std::function<void(const KestrunWidgetSpecV2&)> onChanged_;
  PerformanceManagementPresentation pres_;
  KestrunSegmentedControl* mode_ = nullptr;
  KestrunSegmentedControl* view_ = nullptr;
  KestrunSegmentedControl* unit_ = nullptr;
  KestrunDropdownButton* sport_ = nullptr;
};

}  // namespace kestrun
