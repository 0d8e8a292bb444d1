#include "ui/shared/context_menu_defaults/default_context_menu_items.h"

#include <QPointer>
#include <QtConcurrent>


#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/utils/date_format_helper.h"

namespace kestrun {

std::vector<KestrunMenuItem> buildDefaultContextMenuItems(const DateTime& date, const QWidget* context,
                                                          const std::vector<DayRecordsServices::Activity>& activities,
                                                          const std::vector<DayRecordsServices::Sleep>& sleeps,
                                                          const DayRecordsServices& s) {
  const bool fi = isFinnish(context);
  std::vector<KestrunMenuItem> items;
  KestrunMenuItem heading{glyph::calendar, DateFormatHelper::formatDate(context, date)};
  heading.enabled = false;
  items.push_back(heading);
  for (const auto& a : activities) {
    const QString label = fi ? QStringLiteral("Avaa %1 -aktiivisuus").arg(a.integration)
                             : QStringLiteral("Open %1 activity").arg(a.integration);
    const QString title = (fi ? QStringLiteral("Aktiivisuus ") : QStringLiteral("Activity ")) +
                          DateFormatHelper::formatDate(context, a.date);
    auto open = s.openActivity;
    items.push_back({glyph::activity, label, [open, a, title] {
                       if (open) open(a, title);
                     }});
  }
  for (const auto& sl : sleeps) {
    QString provider = sl.providerLabel;
    if (provider.isEmpty() && s.sleepProviderLabel) provider = s.sleepProviderLabel(sl.integration);
    const QString label = fi ? QStringLiteral("Avaa %1 -uni").arg(provider) : QStringLiteral("Open %1 sleep").arg(provider);
    const QString title = (fi ? QStringLiteral("Uni ") : QStringLiteral("Sleep ")) + DateFormatHelper::formatDate(context, sl.date);
    auto open = s.openSleep;
    items.push_back({glyph::bed, label, [open, sl, title] {
                       if (open) open(sl, title);
                     }});
  }
  auto assign = s.assignTag;
  items.push_back({glyph::tag, fi ? QStringLiteral("Määritä tunniste") : QStringLiteral("Assign tag"), [assign, date] {
                     if (assign) assign(date);
                   }});
  auto manual = s.manualInput;
  items.push_back({glyph::plus,
                   fi ? QStringLiteral("Mukautetun mittarin manuaalinen syöttö") : QStringLiteral("Custom metric manual input"),
                   [manual, date] {
                     if (manual) manual(date);
                   }});
  return items;
}

QFuture<std::vector<KestrunMenuItem>> getKestrunContextMenuItemsDefault(const DateTime& date, QWidget* context,
                                                                        DayRecordsServices services) {
  using Loaded = std::pair<std::vector<DayRecordsServices::Activity>, std::vector<DayRecordsServices::Sleep>>;
  QPointer<QWidget> guard(context);
  auto load = [services, date]() -> Loaded {
    Loaded l;
    if (services.dailyActivities) l.first = services.dailyActivities(date);
    if (services.longSleeps) l.second = services.longSleeps(date);
    return l;
  };
  return QtConcurrent::run(load).then(context, [guard, date, services](Loaded loaded) {
    if (!guard) return std::vector<KestrunMenuItem>{};
    return buildDefaultContextMenuItems(date, guard, loaded.first, loaded.second, services);
  });
}

}  // namespace kestrun
