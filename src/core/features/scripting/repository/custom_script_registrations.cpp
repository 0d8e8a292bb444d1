#include "core/features/scripting/repository/custom_script_registrations.h"

#include "core/features/scripting/repository/file_custom_script_repository.h"
#include "core/features/scripting/usecases/custom_script_use_cases.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"

namespace kestrun {
namespace {

std::shared_ptr<AbstractCustomScriptRepository> makeStore(ServiceContainer& c, const std::string& settingsFolder) {
  return std::make_shared<FileCustomScriptRepository>(c.tryFind<WorkerPool>(), c.tryFind<AbstractCustomMetricRepository>(),
                                                      settingsFolder);
}

}  // namespace

void registerCustomScriptStore(ServiceContainer& c, const std::string& settingsFolder) {
  auto store = c.put<AbstractCustomScriptRepository>(makeStore(c, settingsFolder));
  c.put<AbstractCustomScriptRepository>(store, "cloud");
  c.lazyPut<SaveCustomScriptUseCase>([store] { return std::make_shared<SaveCustomScriptUseCase>(store, store); });
  c.lazyPut<DeleteCustomScriptUseCase>([store] { return std::make_shared<DeleteCustomScriptUseCase>(store, store); });
}

void registerLocalOnlyCustomScriptStore(ServiceContainer& c, const std::string& settingsFolder) {
  c.lazyPut<AbstractCustomScriptRepository>([&c, settingsFolder] { return makeStore(c, settingsFolder); },
                                            "local-only");
}

}  // namespace kestrun
