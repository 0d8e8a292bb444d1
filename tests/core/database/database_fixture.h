#pragma once
// A KestrunDatabase on a fresh temporary data folder, closed at the end of the test.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/data/database/kestrun_database.h"

namespace kestrun::testing {

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    db_ = std::make_unique<KestrunDatabase>(folder());
  }
  void TearDown() override {
    if (db_) db_->close();
  }
  std::string folder() const { return dir_.path().toStdString() + "/data"; }
  std::string filePath() const { return folder() + "/" + KestrunDatabase::getDatabaseFileName(); }
  KestrunDatabase& db() { return *db_; }

  QTemporaryDir dir_;
  std::unique_ptr<KestrunDatabase> db_;
};

}  // namespace kestrun::testing
