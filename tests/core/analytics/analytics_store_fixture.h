#pragma once
// A relational store in a temporary folder with helpers to add training sessions.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "core/data/database/kestrun_database.h"
#include "core/features/training/analytics/store_hooks.h"

namespace kestrun::analytics::test {

// Ids "id-1", "id-2", … so tests can name the rows they expect.
class CountingUuids : public UuidGenerator {
 public:
  std::string v4() const override { return "id-" + std::to_string(++next_); }

 private:
  mutable std::atomic<int> next_{0};
};

class AnalyticsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    db_ = std::make_unique<KestrunDatabase>(dir_.path().toStdString() + "/data");
  }
  void TearDown() override { db_->close(); }

  struct SessionRow {
    std::string id{};
    std::string type = "running";
    std::optional<DateTime> start{};
    std::optional<int> hrAverage{};
    std::optional<double> paceFactor{};
    std::optional<double> powerFactor{};
    std::optional<double> vo2Max{};
  };
  void addSession(const SessionRow& s) {
    db_->execute(
        "INSERT INTO training_sessions (id, type, integration, start_time, hr_average, hr_pace_factor, "
        "hr_power_factor, vo2_max, device_id) VALUES (?, ?, 'kestrun', ?, ?, ?, ?, ?, ?)",
        {s.id, s.type, sql::toSql(s.start), sql::toSql(s.hrAverage), sql::toSql(s.paceFactor),
         sql::toSql(s.powerFactor), sql::toSql(s.vo2Max), kPlaceholderDeviceId});
  }
  int64_t count(const std::string& sql, const sql::Args& args = {}) {
    return std::get<int64_t>(db_->select(sql, args).at(0).at(size_t{0}));
  }

  QTemporaryDir dir_;
  std::unique_ptr<KestrunDatabase> db_;
};

}  // namespace kestrun::analytics::test
