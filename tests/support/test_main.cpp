// Shared entry of every test program: a Qt application exists for the whole run.
// Programs that link the App library get the guarded application the host runs.
#include <gtest/gtest.h>

#ifdef KESTRUN_TESTS_WITH_WIDGETS
#include "app/entry/app_entry.h"
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef KESTRUN_TESTS_WITH_WIDGETS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kestrun::GuardedApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
