#include "core/features/home/export/dashboard_export.h"

#include <QString>
#include <nlohmann/json.hpp>

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {
namespace {

std::string pretty(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

bool isWhiteSpace(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

}  // namespace

std::string dashboardExportJson(const std::string& name, const std::vector<KestrunWidgetSpecV2>& widgets) {
  Json list = Json::array();
  for (const auto& w : widgets) list.push_back(w.toMap());
  Json document = Json::object();
  document[name] = std::move(list);
  return pretty(document);
}

std::string widgetExportJson(const KestrunWidgetSpecV2& widget) { return pretty(widget.toMap()); }

std::string sanitizeFileName(const std::string& name) {
  static const QString kReserved = QStringLiteral("<>:\"/\\|?*");
  const QString in = QString::fromStdString(name);
  QString out;
  out.reserve(in.size());
  bool inSpace = false;
  for (const QChar c : in) {
    if (isWhiteSpace(c)) {
      if (!inSpace) out += QLatin1Char('_');
      inSpace = true;
      continue;
    }
    inSpace = false;
    out += kReserved.contains(c) ? QChar('_') : c;
  }
  return out.toStdString();
}

std::string exportFileName(const std::string& name, const std::string& suffix) {
  return sanitizeFileName(QString::fromStdString(name).toLower().toStdString()) + suffix;
}

}  // namespace kestrun
