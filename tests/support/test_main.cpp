// Shared entry of every test program: a Qt application exists for the whole run, UTF-8 is assumed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#if __has_include(<QApplication>) && defined(KESTRUN_TESTS_WITH_WIDGETS)
#include <QApplication>
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#if __has_include(<QApplication>) && defined(KESTRUN_TESTS_WITH_WIDGETS)
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
