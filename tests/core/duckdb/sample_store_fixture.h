#pragma once
// A sample store in a temporary folder, registered in the service container, and a capture of the log.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/data/duckdb/duckdb_service.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "support/log_capture.h"

namespace kestrun::testing {

class SampleStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    service_ = std::make_shared<DuckDBService>([this] { return folder(); });
    service_->initialize();
    ServiceContainer::instance().put<AbstractDuckDbService>(service_);
  }
  void TearDown() override {
    ServiceContainer::instance().remove<AbstractDuckDbService>();
    service_->close();
  }
  std::string folder() const { return dir_.path().toStdString() + "/data"; }
  DuckDbConnection connection() { return service_->getConnection(); }
  int64_t count(const std::string& sql) { return std::get<int64_t>(connection().query(sql).rows.at(0).at(0)); }

  QTemporaryDir dir_;
  std::shared_ptr<DuckDBService> service_;
};

}  // namespace kestrun::testing
