#pragma once
// "Show saved filters": the saved filter sets, oldest first, each row with its name and a delete button. A tap
// closes the surface with that set; delete runs DeleteFilterUseCase without asking and loads the list again,
// or shows "Error" with the failure in a snackbar. A dialog on desktop, a page sheet on phones.
#include <QFuture>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/features/filter/saved_kestrun_filter.h"

class QVBoxLayout;

namespace kestrun {

class AbstractKestrunFilterRepository;
class DeleteFilterUseCase;

// The rows; `onSelected` and `onDelete` get the set of the row.
class SavedFilterList : public QWidget {
  Q_OBJECT
 public:
  using Callback = std::function<void(const SavedKestrunFilter&)>;
  SavedFilterList(std::vector<SavedKestrunFilter> filters, Callback onSelected, Callback onDelete, QWidget* parent = nullptr);
  const std::vector<SavedKestrunFilter>& filters() const { return filters_; }

 private:
  std::vector<SavedKestrunFilter> filters_;
};

class SavedFilterListDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Saved Filters";
  using Close = std::function<void(std::optional<SavedKestrunFilter>)>;
  // Loads when first shown; `asDialog` adds the title row (a page sheet carries the title itself).
  SavedFilterListDialog(Close close, bool asDialog, QWidget* parent = nullptr);

  const std::vector<SavedKestrunFilter>& filters() const { return filters_; }
  SavedFilterList* list() const { return list_; }
  // What a row does.
  void select(const SavedKestrunFilter& filter);
  void remove(const SavedKestrunFilter& filter);
  // Loads the sets again off the UI thread; `loaded` follows.
  void reload();

  // Completes with the picked set, or empty when dismissed.
  static QFuture<std::optional<SavedKestrunFilter>> show(QWidget* context);

 signals:
  void loaded(bool ok);
  void deleteFinished(bool ok);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showFilters(std::vector<SavedKestrunFilter> filters);

  Close close_;
  std::shared_ptr<AbstractKestrunFilterRepository> repository_;
  std::shared_ptr<DeleteFilterUseCase> deleteUseCase_;
  std::vector<SavedKestrunFilter> filters_;
  QVBoxLayout* body_;
  SavedFilterList* list_ = nullptr;
  int loadGeneration_ = 0;
  bool started_ = false;
};

}  // namespace kestrun
