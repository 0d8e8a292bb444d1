#pragma once
// The laps of one session as a table with a chosen set of columns: three fixed, the others added from a
// menu and removed with chips. The choice lives only in the view and returns to the defaults when the
// window changes between phone and desktop size, or the theme or language changes.
#include <QWidget>
#include <vector>

#include "core/features/training/model/training_session.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"

class QTableWidget;
class QVBoxLayout;

namespace kestrun {

class SessionLapsTable : public QWidget {
  Q_OBJECT
 public:
  explicit SessionLapsTable(const TrainingSession& session, QWidget* parent = nullptr);

  const std::vector<QString>& visibleColumns() const { return visible_; }
  std::vector<QString> addableColumns() const;
  QTableWidget* table() const { return table_; }
  void addColumn(const QString& id);
  void removeColumn(const QString& id);
  void resetColumns();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  bool miles() const;
  bool finnish() const;
  void rebuild();
  KestrunDropdownButton::Options addColumnOptions() const;

  TrainingSession session_;
  std::vector<QString> visible_;
  bool phone_ = false;
  QVBoxLayout* layout_;
  QWidget* controls_ = nullptr;
  QTableWidget* table_ = nullptr;
};

}  // namespace kestrun
