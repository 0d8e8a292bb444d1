// The kestrun program as the desktop starts it for a "kestrun:" link while the app already runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The environment of a user whose home is `home`, outside the test runner.
QProcessEnvironment userEnvironment(const QTemporaryDir& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("KESTRUN_TEST_ENVIRONMENT"));
  env.remove(QStringLiteral("KESTRUN_CLOUD_ROOT"));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  env.insert(QStringLiteral("KESTRUN_DOCUMENTS_DIR"), home.filePath(QStringLiteral("Documents")));
  env.insert(QStringLiteral("KESTRUN_PREFERENCES_FILE"), home.filePath(QStringLiteral("preferences.ini")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

// Reads the process's output until it holds `text` or `ms` pass.
bool waitForOutput(QProcess& process, QByteArray& output, const QByteArray& text, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!output.contains(text)) {
    const int left = ms - static_cast<int>(clock.elapsed());
    if (left <= 0 || process.state() == QProcess::NotRunning) return output.contains(text);
    process.waitForReadyRead(left);
    output += process.readAll();
  }
  return true;
}

}  // namespace

TEST(DeepLinkHost, ALinkStartedWhileTheAppRunsIsHandedToItAndTheNewProcessEnds) {
  QTemporaryDir home;
  ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("run"))));
  QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QProcessEnvironment env = userEnvironment(home);

  QProcess app;
  app.setProcessEnvironment(env);
  app.setProcessChannelMode(QProcess::MergedChannels);
  app.start(QStringLiteral(KESTRUN_HOST_EXECUTABLE), {});
  QByteArray output;
  ASSERT_TRUE(waitForOutput(app, output, "[DeepLinkHandler] Initialized successfully", 60'000)) << output.toStdString();

  QProcess link;
  link.setProcessEnvironment(env);
  QElapsedTimer elapsed;
  elapsed.start();
  link.start(QStringLiteral(KESTRUN_HOST_EXECUTABLE),
             {QStringLiteral("kestrun://oauth/callback/garmin?code=A&state=B")});
  ASSERT_TRUE(link.waitForFinished(2000));
  EXPECT_LT(elapsed.elapsed(), 2000);
  EXPECT_EQ(link.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(link.exitCode(), 0);

  EXPECT_TRUE(waitForOutput(app, output,
                            "[DeepLinkHandler] Link received while running: "
                            "kestrun://oauth/callback/garmin?code=redacted&state=redacted",
                            10'000))
      << output.toStdString();
  // The link was handed over, not shown: no flow runs, so the intake drops it.
  EXPECT_FALSE(output.contains("code=A"));
  EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("share/applications/kestrun-url-handler.desktop"))));

  app.kill();
  app.waitForFinished(10'000);
}
