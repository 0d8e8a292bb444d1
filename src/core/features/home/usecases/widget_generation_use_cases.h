#pragma once
// The two AI requests of the dashboard: make a widget from a description, and copy a widget with described
// changes. Each has a hosted and a local-agent implementation, registered in the service container by the
// language-model layer; the resolvers pick one per request from the local-agent settings. A use case never
// throws: every problem comes back as a failure with a message for the user.
#include <QFuture>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/result.h"
#include "core/features/agent/attachments/models/agent_attachment.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

struct WidgetCreationFailure {
  enum class Kind { validation, apiError, network, parsing };
  Kind kind = Kind::apiError;
  std::string message;
};

struct GeneratedWidget {
  KestrunWidgetSpecV2 widget;
};
struct CreatedWidget {
  KestrunWidgetSpecV2 widget;
};

struct GenerateWidgetParams {
  std::string userInput;
  int laneIndex = 0;
  int sectionIndex = 0;
  std::optional<int> z;
  std::vector<std::shared_ptr<const WidgetAttachment>> attachments;
};

struct CopyWidgetParams {
  std::string userInput;
  KestrunWidgetSpecV2 sourceWidget;
  int laneIndex = 0;
  int sectionIndex = 0;
  std::optional<int> z;
};

using GenerateWidgetResult = Result<GeneratedWidget, WidgetCreationFailure>;
using CopyWidgetResult = Result<CreatedWidget, WidgetCreationFailure>;

// Both kinds of each use case implement one interface: the hosted one is registered without a tag, the
// local-agent one under kLocalWidgetUseCaseTag. Futures complete on the thread that called.
class GenerateWidgetUseCase {
 public:
  virtual ~GenerateWidgetUseCase() = default;
  virtual QFuture<GenerateWidgetResult> call(const GenerateWidgetParams& params) = 0;
};

class CopyWidgetWithAdditionsUseCase {
 public:
  virtual ~CopyWidgetWithAdditionsUseCase() = default;
  virtual QFuture<CopyWidgetResult> call(const CopyWidgetParams& params) = 0;
};

inline constexpr const char* kLocalWidgetUseCaseTag = "local";

// True when the settings enable the local agent and its provider runs in this build.
bool useLocalAgentForWidgets();

// The use case of the current settings; throws ServiceNotFoundError when it is not registered.
std::shared_ptr<GenerateWidgetUseCase> resolveGenerateWidgetUseCase();
std::shared_ptr<CopyWidgetWithAdditionsUseCase> resolveCopyWidgetWithAdditionsUseCase();

// Whether a copy request can be served now: the copy entries of the tile menus exist only then.
bool isCopyWidgetWithAdditionsAvailable();

}  // namespace kestrun
