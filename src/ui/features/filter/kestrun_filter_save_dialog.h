#pragma once
// "Save as named filter": a name field and the filters as chips. Save stores copies of the filters (each with
// a fresh time-based id) under the trimmed name through SaveFilterUseCase; success closes the surface and says
// "Filter saved", a failure stays in the form under the field. A dialog on desktop, a page sheet on phones.
#include <QFuture>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/widget_spec/kestrun_filter.h"

namespace kestrun {

class KestrunFilterChip;
class KestrunTextField;
class SaveFilterUseCase;

class KestrunFilterSaveView : public QWidget {
  Q_OBJECT
 public:
  // `onClose` closes the surface the view lives in (after a save, or on Cancel).
  KestrunFilterSaveView(std::vector<KestrunFilter> filters, std::function<void()> onClose, QWidget* parent = nullptr);

  KestrunTextField* nameField() const { return name_; }
  QString errorText() const;
  const std::vector<KestrunFilter>& filters() const { return filters_; }
  std::vector<KestrunFilterChip*> chips() const;
  bool isSaving() const { return saving_; }
  // Runs the save off the UI thread; `saveFinished` reports the outcome.
  void save();

 signals:
  void saveFinished(bool ok);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::vector<KestrunFilter> filters_;
  std::function<void()> onClose_;
  std::shared_ptr<SaveFilterUseCase> useCase_;
  KestrunTextField* name_;
  QWidget* chipBox_;
  bool saving_ = false;
  bool focused_ = false;
};

class KestrunFilterSaveDialog {
 public:
  static constexpr const char* kTitle = "Save Filter";
  // Completes when the surface closes.
  static QFuture<void> show(QWidget* context, std::vector<KestrunFilter> filters);
};

}  // namespace kestrun
