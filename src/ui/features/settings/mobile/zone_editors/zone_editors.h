#pragma once
// The phone zone sheets: the page sheet with its save guard, the three editors over their zone notifiers,
// and the row of one zone (name, tappable bounds with number pickers, swipe to delete).
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace kestrun {

class ZoneNotifierBase;
class HeartRateZoneNotifier;
class PowerZoneNotifier;
class PaceZoneNotifier;

enum class ZoneInputType { integer, decimal, pace };

struct ZoneInputRowOptions {
  ZoneInputType inputType = ZoneInputType::integer;
  QString suffix;
  int minValue = 0;
  int maxValue = 1000;
};

// One zone of a notifier, identified by its row id (not its index or name), so a swipe removes exactly it.
class ZoneInputRow : public QWidget {
  Q_OBJECT
 public:
  ZoneInputRow(ZoneNotifierBase& notifier, uint64_t rowId, ZoneInputRowOptions options, std::function<void()> onRemove,
               QWidget* parent = nullptr);
  uint64_t rowId() const { return rowId_; }
  // Opens the picker of the lower (or upper) bound, as a tap on it does.
  void showValuePicker(bool lower);

 protected:
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void refreshBounds();
  void placeContent();

  ZoneNotifierBase& notifier_;
  uint64_t rowId_;
  ZoneInputRowOptions options_;
  std::function<void()> onRemove_;
  QWidget* content_;
  QLabel* lowerLabel_;
  QLabel* upperLabel_;
  std::optional<int> pressX_;
  int dragOffset_ = 0;
};

// The editors: a scrolling column rebuilt whenever their notifier notifies.
class ZoneEditorBase : public QWidget {
  Q_OBJECT
 protected:
  explicit ZoneEditorBase(ZoneNotifierBase& notifier, QWidget* parent);
  void rebuildLater();
  virtual void build(QVBoxLayout* column) = 0;
  void addRows(QVBoxLayout* column, ZoneInputRowOptions options);
  QWidget* calculateRow(const QString& label, std::string& text, bool canCalculate, std::function<void()> calculate);

  ZoneNotifierBase& notifier_;
  QWidget* body_ = nullptr;

 private:
  void rebuild();
};

class HeartRateZonesMobileEditor : public ZoneEditorBase {
  Q_OBJECT
 public:
  explicit HeartRateZonesMobileEditor(HeartRateZoneNotifier& notifier, QWidget* parent = nullptr);

 protected:
  void build(QVBoxLayout* column) override;

 private:
  HeartRateZoneNotifier& hr_;
};

class PowerZonesMobileEditor : public ZoneEditorBase {
  Q_OBJECT
 public:
  explicit PowerZonesMobileEditor(PowerZoneNotifier& notifier, QWidget* parent = nullptr);

 protected:
  void build(QVBoxLayout* column) override;

 private:
  PowerZoneNotifier& power_;
};

class PaceZonesMobileEditor : public ZoneEditorBase {
  Q_OBJECT
 public:
  explicit PaceZonesMobileEditor(PaceZoneNotifier& notifier, QWidget* parent = nullptr);

 protected:
  void build(QVBoxLayout* column) override;
};

// A page sheet around an editor with a save button in its header. The save runs `onSave` (which throws on
// failure) once per press, never overlapping; a failure keeps the sheet open with the snackbar
// "Save failed: Error saving: …"; success closes it with true.
class ZoneSelectionBottomSheet : public QWidget {
  Q_OBJECT
 public:
  using SaveCallback = std::function<void()>;
  ZoneSelectionBottomSheet(QWidget* child, SaveCallback onSave, std::function<void(std::optional<bool>)> close,
                           QWidget* parent = nullptr);
  static QFuture<std::optional<bool>> show(QWidget* context, QWidget* child, SaveCallback onSave, const QString& title);
  void handleSave();
  bool isSaving() const { return isSaving_; }

 private:
  SaveCallback onSave_;
  std::function<void(std::optional<bool>)> close_;
  bool isSaving_ = false;
  bool closed_ = false;
};

}  // namespace kestrun
