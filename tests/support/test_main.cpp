// Shared entry of every test program: a Qt application exists for the whole run.
// Programs that link the App library get the guarded application the host runs.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "core/common/test_environment.h"
#include "core/settings/secret_store.h"

#ifdef KESTRUN_TESTS_WITH_WIDGETS
#include "app/entry/app_entry.h"
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv(kestrun::kTestEnvironmentVariable, "1");
  // Nothing a test runs may touch the user's documents or preferences: both live in a folder of the run.
  QTemporaryDir home;
  if (qEnvironmentVariableIsEmpty("KESTRUN_DOCUMENTS_DIR"))
    qputenv("KESTRUN_DOCUMENTS_DIR", home.filePath("Documents").toUtf8());
  if (qEnvironmentVariableIsEmpty("KESTRUN_PREFERENCES_FILE"))
    qputenv("KESTRUN_PREFERENCES_FILE", home.filePath("preferences.ini").toUtf8());
#ifdef KESTRUN_TESTS_WITH_WIDGETS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kestrun::GuardedApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  // Nor the user's keychain: secrets stay in memory unless a test asks for the keychain itself.
  kestrun::SecretStore::setShared(std::make_shared<kestrun::InMemorySecretStore>());
  return RUN_ALL_TESTS();
}
