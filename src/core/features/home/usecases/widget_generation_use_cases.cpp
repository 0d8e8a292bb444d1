#include "core/features/home/usecases/widget_generation_use_cases.h"

#include "core/kernel/service_container.h"
#include "core/settings/settings_notifier.h"

namespace kestrun {
namespace {

template <class UseCase>
std::shared_ptr<UseCase> resolveWidgetUseCase(const char* what) {
  const std::string tag = useLocalAgentForWidgets() ? kLocalWidgetUseCaseTag : "";
  if (auto useCase = ServiceContainer::instance().tryFind<UseCase>(tag)) return useCase;
  throw ServiceNotFoundError(std::string("No ") + what + " service is available");
}

}  // namespace

bool useLocalAgentForWidgets() {
  const auto settings = ServiceContainer::instance().tryFind<SettingsNotifier>();
  if (!settings) return false;
  const LocalAgentSettings agent = settings->settings().localAgent;
  return agent.enabled && isAgentProviderAvailableInBuild(agent.provider);
}

std::shared_ptr<GenerateWidgetUseCase> resolveGenerateWidgetUseCase() {
  return resolveWidgetUseCase<GenerateWidgetUseCase>("widget generation");
}

std::shared_ptr<CopyWidgetWithAdditionsUseCase> resolveCopyWidgetWithAdditionsUseCase() {
  return resolveWidgetUseCase<CopyWidgetWithAdditionsUseCase>("widget copy");
}

bool isCopyWidgetWithAdditionsAvailable() {
  return ServiceContainer::instance().isRegistered<CopyWidgetWithAdditionsUseCase>(
      useLocalAgentForWidgets() ? kLocalWidgetUseCaseTag : "");
}

}  // namespace kestrun
