#pragma once
// The entries every date-based data point offers in its context menu: the date as a heading, one entry
// per daily-activity record and per long sleep of that day, "Assign tag" and "Custom metric manual input".
#include <QFuture>
#include <QString>
#include <functional>
#include <vector>

#include "core/kernel/date_time.h"
#include "ui/kestrun_ui_library/context_menu/kestrun_menu_item.h"

class QWidget;

namespace kestrun {

// The records of a day and the screens the entries open (neighbours of other subsystems).
struct DayRecordsServices {
  struct Activity {
    QString integration;
    DateTime date;
  };
  struct Sleep {
    QString integration;
    QString providerLabel;  // may be empty
    DateTime date;
  };
  // Loaded in this order; a failure fails the whole call.
  std::function<std::vector<Activity>(const DateTime& day)> dailyActivities;
  std::function<std::vector<Sleep>(const DateTime& day)> longSleeps;
  std::function<QString(const QString& integration)> sleepProviderLabel;
  std::function<void(const Activity&, const QString& title)> openActivity;
  std::function<void(const Sleep&, const QString& title)> openSleep;
  std::function<void(const DateTime& day)> assignTag;
  std::function<void(const DateTime& day)> manualInput;
};

// Loads on a worker thread and completes on the UI thread; an empty list when the context went away.
QFuture<std::vector<KestrunMenuItem>> getKestrunContextMenuItemsDefault(const DateTime& date, QWidget* context,
                                                                        DayRecordsServices services);
// The list itself from loaded records (what the future carries).
std::vector<KestrunMenuItem> buildDefaultContextMenuItems(const DateTime& date, const QWidget* context,
                                                          const std::vector<DayRecordsServices::Activity>& activities,
                                                          const std::vector<DayRecordsServices::Sleep>& sleeps,
                                                          const DayRecordsServices& services);

}  // namespace kestrun
