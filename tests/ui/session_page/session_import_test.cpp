// Picking several workout files: each is read, parsed and saved in turn; failures are reported per file
// and stop nothing; importing the same files again replaces instead of adding.
#include <QFile>

#include "session_page_support.h"

namespace kestrun::session_page_test {
namespace {

class SessionImportTest : public SessionPageTest {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = QString::fromStdString(dir_.path().toStdString()) + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  static QByteArray bytesOf(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
  }
  SessionImportRun* importPicked(const QStringList& files) {
    auto picker = std::make_shared<FakePicker>();
    picker->answer = files;
    ServiceContainer::instance().put<ActivityFilePicker>(picker);
    SessionImportRun* run = manualImportTrainingSession(window_.get());
    ServiceContainer::instance().remove<ActivityFilePicker>();
    return run;
  }
};

TEST_F(SessionImportTest, SeveralFilesAreSavedAndEachFailureIsReportedWithItsReason) {
  const auto run = realisticActivityFit(1714631400, 2, 900, 1, 2.9, false, 1001);
  const auto ride = realisticActivityFit(1714834800, 3, 600, 2, 8.1, true, 2002);
  const QStringList files = {
      write("morning_run.fit", bytesOf(run)),
      write("RIDE.FIT", bytesOf(ride)),
      write("broken.fit", bytesOf(run).left(int(run.size() / 2))),
      write("no_activity.tcx",
            "<?xml version=\"1.0\"?><TrainingCenterDatabase "
            "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\"><Courses/>"
            "</TrainingCenterDatabase>"),
  };

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    SessionImportRun* import = importPicked(files);
    ASSERT_NE(import, nullptr);
    std::vector<std::pair<int, int>> progress;
    QObject::connect(import, &SessionImportRun::progress, [&](int k, int n) { progress.emplace_back(k, n); });
    waitUntil([&] { return import->isFinished(); });
    drain();

    EXPECT_EQ(import->lastProgressText(), "Importing your sessions (4 of 4)");
    EXPECT_EQ(progress.back(), std::make_pair(4, 4));
    EXPECT_EQ(count("SELECT COUNT(*) AS c FROM training_sessions"), 2);
    const auto& results = import->results();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[0].saved());
    EXPECT_TRUE(results[1].saved()) << "capital .FIT is imported: " << results[1].error;
    EXPECT_EQ(results[1].sessionType.find("ycling") != std::string::npos, true) << results[1].sessionType;
    EXPECT_FALSE(results[2].saved());
    EXPECT_FALSE(results[2].error.empty());
    EXPECT_EQ(results[3].error, kNoSessionInFileText);
    EXPECT_EQ(shownMessage(), "2 sessions imported successfully");

    // The error report stays (it has a button) and names both failed files with their reasons.
    const auto& notes = NotificationController::to()->notifications();
    ASSERT_EQ(notes.size(), size_t(round + 1));
    const QString report = notes.back().message;
    EXPECT_EQ(notes.back().type, NotificationType::error);
    EXPECT_TRUE(report.contains("broken.fit: " + QString::fromStdString(results[2].error))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("no_activity.tcx: No training session found in the file")));
    EXPECT_TRUE(notes.back().actions.has_value());
  }
}

TEST_F(SessionImportTest, OneFileKeepsItsOwnTextsAndOtherFilesAreRefused) {
  EXPECT_EQ(importPicked({}), nullptr);  // dismissed: nothing shown
  EXPECT_EQ(shownMessage(), "");

  const auto run = realisticActivityFit(1714631400, 2, 300, 1, 2.9, false, 77);
  SessionImportRun* import = importPicked({write("one.fit", bytesOf(run))});
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->lastProgressText(), "Importing your session");
  waitUntil([&] { return import->isFinished(); });
  drain();
  EXPECT_EQ(shownMessage(), "Session imported successfully");
  EXPECT_NE(window_->findChildren<QAbstractButton*>().size(), 0);

  struct Case {
    QString name;
    QByteArray bytes;
    std::string reason;
  };
  const Case refused[] = {
      {"notes.txt", "hello", kNotAnActivityFileText},
      {"garbage.tcx", "<not xml", ""},  // the parser's own text
      {"empty.tcx",
       "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">"
       "<Activities/></TrainingCenterDatabase>",
       "Activities without an Activity"},
  };
  for (const auto& c : refused) {
    const auto result = importTrainingSessionFile(write(c.name, c.bytes).toStdString(),
                                                  [](const TrainingSession&, bool, bool) { FAIL() << "saved"; });
    EXPECT_FALSE(result.saved()) << c.name.toStdString();
    if (!c.reason.empty()) {
      EXPECT_EQ(result.error, c.reason);
    }
    EXPECT_FALSE(result.error.empty());
  }
  const auto missing = importTrainingSessionFile(dir_.path().toStdString() + "/gone.fit", {});
  EXPECT_EQ(missing.error.rfind("Could not read the file: ", 0), 0u) << missing.error;
  const auto failingSave = importTrainingSessionFile(write("again.fit", bytesOf(run)).toStdString(),
                                                     [](const TrainingSession&, bool, bool) {
                                                       throw std::runtime_error("disk full");
                                                     });
  EXPECT_EQ(failingSave.error, "disk full");
}

}  // namespace
}  // namespace kestrun::session_page_test
