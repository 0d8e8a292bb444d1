#pragma once
// The page of a secondary window (a second process started with "multi_window"): one record named by the
// window arguments, or a view registered for the window id. It shows "Loading..." until the relational store
// is registered. No menu bar, no hot keys.
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/data/domain_type.h"
#include "core/kernel/json.h"

class QTimer;

namespace kestrun {

// Views a secondary window can show by its id; registered in the service container under "window_widgets".
using WindowWidgets = std::map<std::string, std::function<QWidget*()>>;

// The home view of a secondary window from its arguments (none: "Window arguments not found") and its id.
QWidget* buildSubWindow(const std::optional<Json>& windowArguments, const std::optional<std::string>& windowId);

class SubWindowContent : public QWidget {
  Q_OBJECT
 public:
  SubWindowContent(DomainType domainType, std::optional<Json> data, std::optional<std::string> header,
                   QWidget* parent = nullptr);
  bool isInitialized() const { return initialized_; }
  const std::optional<std::string>& error() const { return error_; }
  QString title() const;
  // The page on screen (a title bar over the body).
  QWidget* page() const { return page_; }

 private:
  void check();
  void rebuild();
  QWidget* buildContent();

  DomainType domainType_;
  std::optional<Json> data_;
  std::optional<std::string> header_;
  bool initialized_ = false;
  std::optional<std::string> error_;
  QWidget* page_ = nullptr;
  QTimer* retry_;
};

}  // namespace kestrun
