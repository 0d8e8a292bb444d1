#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <thread>

#include "app/shell/window_message_sink.h"
#include "core/kernel/service_container.h"
#include "core/settings/app_message_sink.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"

namespace kestrun {
namespace {

TEST(WindowMessageSinkTest, MessagesFromAnyThreadBecomeTheWindowsSnackbars) {
  auto window = std::make_unique<QWidget>();
  window->resize(900, 600);
  KestrunToaster::install(window.get());
  registerWindowMessageSink(window.get());

  std::thread worker([] { tell(registeredMessageSink(), UserMessageType::error, "Backup Failed: try again"); });
  worker.join();
  QCoreApplication::processEvents();
  QString shown;
  for (auto* label : window->findChildren<QLabel*>("snackbarMessage")) shown = label->text();
  EXPECT_EQ(shown, "Backup Failed: try again");

  // Once the window is gone nothing shows, and nothing fails.
  window.reset();
  tell(registeredMessageSink(), UserMessageType::info, "late");
  QCoreApplication::processEvents();
  ServiceContainer::instance().remove<AppMessageSink>();
  EXPECT_FALSE(registeredMessageSink());
}

}  // namespace
}  // namespace kestrun
