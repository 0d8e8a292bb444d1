#include "core/account/onboarding_completion_store.h"

#include <QCoreApplication>

#include "core/kernel/errors.h"
#include "core/settings/preferences.h"

namespace kestrun {
namespace {
constexpr const char* kKey = "onboarding_completed";
}

OnboardingCompletionStore& OnboardingCompletionStore::instance() {
  static auto* store = [] {
    auto* s = new OnboardingCompletionStore;
    if (auto* app = QCoreApplication::instance()) s->moveToThread(app->thread());
    return s;
  }();
  return *store;
}

bool OnboardingCompletionStore::isCompleted() {
  const bool completed = Preferences::shared()->getBool(kKey).value_or(false);
  instance().setFlag(completed);
  return completed;
}

void OnboardingCompletionStore::setCompleted() {
  try {
    auto preferences = Preferences::shared();
    preferences->setBool(kKey, true);
    if (preferences->getBool(kKey) != true) throw StateError("unconfirmed");
  } catch (const std::exception&) {
    throw StateError("Could not save onboarding completion");
  }
  instance().setFlag(true);
}

void OnboardingCompletionStore::setFlag(bool completed) {
  if (completed_ == completed) return;
  completed_ = completed;
  emit completedChanged(completed);
}

}  // namespace kestrun
