#include "core/kernel/service_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestrun;

namespace {

std::vector<std::string> events;

struct Repository {
  explicit Repository(std::string n) : name(std::move(n)) {}
  std::string name;
};

struct Controller : Lifecycle {
  explicit Controller(std::string n) : name(std::move(n)) {}
  void onInit() override { events.push_back("init " + name); }
  void onClose() override { events.push_back("close " + name); }
  std::string name;
};

struct FailingController : Lifecycle {
  void onClose() override {
    events.push_back("close failing");
    throw std::runtime_error("close failed");
  }
};

class ServiceContainerTest : public ::testing::Test {
 protected:
  void SetUp() override { events.clear(); }
  ServiceContainer container;
};

}  // namespace

TEST_F(ServiceContainerTest, FirstRegistrationWinsPerTypeAndTag) {
  auto first = container.put(std::make_shared<Repository>("first"));
  auto again = container.put(std::make_shared<Repository>("second"));
  auto cloud = container.put(std::make_shared<Repository>("cloud"), "cloud");
  EXPECT_EQ(again, first);
  EXPECT_EQ(container.find<Repository>()->name, "first");
  EXPECT_EQ(container.find<Repository>("cloud")->name, "cloud");
  EXPECT_EQ(cloud->name, "cloud");
  EXPECT_EQ(container.size(), 2u);
}

TEST_F(ServiceContainerTest, MissingKeyFailsLoudlyAndTryFindAnswersNull) {
  EXPECT_THROW(container.find<Repository>(), ServiceNotFoundError);
  container.put(std::make_shared<Repository>("x"));
  EXPECT_THROW(container.find<Repository>("local-only"), ServiceNotFoundError);
  EXPECT_EQ(container.tryFind<Repository>("local-only"), nullptr);
  try {
    container.find<Controller>("sleep_charts");
  } catch (const ServiceNotFoundError& e) {
    EXPECT_NE(std::string(e.what()).find("sleep_charts"), std::string::npos);
  }
}

TEST_F(ServiceContainerTest, LazyBuilderRunsOnceAtFirstLookupAndStartsTheInstance) {
  int builds = 0;
  container.lazyPut<Controller>([&] {
    ++builds;
    return std::make_shared<Controller>("lazy");
  });
  EXPECT_TRUE(container.isRegistered<Controller>());  // registered before it is built
  EXPECT_EQ(builds, 0);
  auto a = container.find<Controller>();
  auto b = container.find<Controller>();
  EXPECT_EQ(a, b);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"init lazy"}));
  // A later eager put of the same key keeps the built instance.
  EXPECT_EQ(container.put(std::make_shared<Controller>("eager")), a);
}

TEST_F(ServiceContainerTest, EagerLifecycleObjectsStartAtRegistration) {
  container.put(std::make_shared<Controller>("eager"));
  EXPECT_EQ(events, (std::vector<std::string>{"init eager"}));
}

TEST_F(ServiceContainerTest, DeleteAllRunsCloseHooksOfBuiltEntriesEvenWhenOneFails) {
  container.put(std::make_shared<Controller>("a"));
  container.put(std::make_shared<FailingController>());
  container.put(std::make_shared<Controller>("b"), "cloud");
  container.lazyPut<Repository>([] { return std::make_shared<Repository>("never built"); });
  events.clear();
  EXPECT_THROW(container.deleteAll(), std::runtime_error);
  EXPECT_EQ(events, (std::vector<std::string>{"close a", "close failing", "close b"}));
  EXPECT_EQ(container.size(), 0u);
  EXPECT_FALSE(container.isRegistered<Repository>());
}

TEST_F(ServiceContainerTest, SurvivorsCanBePutBackAsTheSameObject) {
  auto survivor = container.put(std::make_shared<Repository>("log"));
  container.deleteAll();
  container.put(survivor);
  EXPECT_EQ(container.find<Repository>(), survivor);
}
