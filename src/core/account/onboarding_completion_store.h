#pragma once
// Whether the first-run wizard has been completed: the preference "onboarding_completed", mirrored in one
// process-wide flag that the content gate follows.
#include <QObject>
#include <atomic>

namespace kestrun {

class OnboardingCompletionStore : public QObject {
  Q_OBJECT
 public:
  static OnboardingCompletionStore& instance();

  // Reads the preference (absent = false) into the flag and returns it.
  static bool isCompleted();
  // Stores true; throws StateError "Could not save onboarding completion" when the write is not confirmed.
  static void setCompleted();
  // The flag as last read or set.
  bool completed() const { return completed_; }

 signals:
  void completedChanged(bool completed);

 private:
  OnboardingCompletionStore() = default;
  void setFlag(bool completed);
  std::atomic<bool> completed_ = false;
};

}  // namespace kestrun
