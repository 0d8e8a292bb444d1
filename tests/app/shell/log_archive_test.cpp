// The archive of the day log files: only the day files, oldest first, each under its own name with 0644.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include "core/app_shell/application_log_share_service.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

class LogArchiveTest : public ::testing::Test {
 protected:
  void write(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(data_.path() + "/logs");
    QFile f(data_.path() + "/logs/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  ApplicationLogShareService service() {
    return ApplicationLogShareService([this] { return data_.path().toStdString(); },
                                      [this] { return temp_.path().toStdString(); });
  }
  QTemporaryDir data_, temp_;
};

TEST_F(LogArchiveTest, DayFilesOnlyOldestFirstWithTheirBytesAndPermissions) {
  auto clock = std::make_shared<FakeClock>(DateTime::utc(2025, 4, 10, 10, 15));
  setClock(clock);
  // Created newest first: the archive orders them by name, not by how the folder lists them.
  write("kestrun_logs_2025-04-10.txt", "second day\n");
  write("kestrun_logs_2025-04-09.txt", "first day\n");
  write("notes.txt", "not a log");
  write("kestrun_logs_2025-4-8.txt", "not a day file name");
  QDir().mkpath(data_.path() + "/logs/kestrun_logs_2025-04-01.txt");  // a folder of that name
  QFile::link(data_.path() + "/logs/kestrun_logs_2025-04-09.txt", data_.path() + "/logs/kestrun_logs_2025-04-11.txt");

  const std::string path = service().createArchive();
  setClock(nullptr);
  EXPECT_EQ(QString::fromStdString(path),
            temp_.path() + QStringLiteral("/kestrun_logs_%1.zip").arg(DateTime::utc(2025, 4, 10, 10, 15).millisecondsSinceEpoch()));

  QuaZip zip(QString::fromStdString(path));
  ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
  QStringList names;
  for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
    QuaZipFileInfo64 info;
    ASSERT_TRUE(zip.getCurrentFileInfo(&info));
    names.push_back(info.name);
    EXPECT_EQ(info.externalAttr >> 16 & 0777, 0644u) << info.name.toStdString();
    EXPECT_EQ(info.versionCreated >> 8, 3) << "made on Unix, so unzip applies the mode";
    QuaZipFile entry(&zip);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), info.name.endsWith("09.txt") ? QByteArray("first day\n") : QByteArray("second day\n"));
  }
  EXPECT_EQ(names, (QStringList{"kestrun_logs_2025-04-09.txt", "kestrun_logs_2025-04-10.txt"}));
}

TEST_F(LogArchiveTest, NothingToShare) {
  EXPECT_THROW(service().createArchive(), NoApplicationLogsException);  // no logs folder
  write("notes.txt", "not a log");
  EXPECT_THROW(service().createArchive(), NoApplicationLogsException);
  EXPECT_TRUE(QDir(temp_.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace kestrun
