#pragma once
// The teardown half of a soft restart: everything the app instance runs is stopped and the container
// emptied, except four survivors that are put back as the same objects.
#include <functional>

namespace kestrun {

enum class AppRestartReturnTo { none, settingsBackup };

// Steps 2 to 10 of the soft restart. The caller (the app's restart coordinator) triggers the rebuild.
void tearDownForSoftRestart();

}  // namespace kestrun
