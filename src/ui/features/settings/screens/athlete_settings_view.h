#pragma once
// The athlete profile section of the desktop general settings: thresholds, weight, pace unit and the three
// zone tables on one card. Every text lives in the AthleteSettingsController and every button calls it;
// the zone tables and the Calculate buttons follow its update signal.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace kestrun {

class AthleteSettingsController;
class KestrunSegmentedControl;
class KestrunDenseTextField;
struct ZoneRowText;

class AthleteSettingsView : public QWidget {
  Q_OBJECT
 public:
  // Without a controller, the registered AthleteSettingsController. Building the view reloads the settings.
  explicit AthleteSettingsView(std::shared_ptr<AthleteSettingsController> controller = nullptr, QWidget* parent = nullptr);
  AthleteSettingsController& controller() const { return *controller_; }

 private:
  enum class Table { heartRate, power, pace };
  void refresh();
  void rebuildTable(Table table);
  QWidget* calculateButton(bool heartRate);

  std::shared_ptr<AthleteSettingsController> controller_;
  struct Field {
    KestrunDenseTextField* widget;
    std::string* text;
  };
  std::vector<Field> fields_;
  QWidget* tables_[3] = {nullptr, nullptr, nullptr};
  QVBoxLayout* tableLayouts_[3] = {nullptr, nullptr, nullptr};
  QHBoxLayout* calculateSlots_[2] = {nullptr, nullptr};
  QWidget* calculateButtons_[2] = {nullptr, nullptr};
  KestrunSegmentedControl* speedUnit_ = nullptr;
  bool refreshQueued_ = false;
};

}  // namespace kestrun
