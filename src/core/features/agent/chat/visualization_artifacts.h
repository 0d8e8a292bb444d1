#pragma once
// Charts that model-written code hands the app through emit_visualization: the payload check whose texts go
// back to the model, and the widget blocks the chat draws from valid payloads without the rows passing
// through the model.
#include <optional>
#include <string>
#include <vector>

#include "core/common/argb_color.h"
#include "core/features/agent/chat/chat_records.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

class InlineDatasetData;

struct VisualizationArtifactValidationError {
  std::string message;
  std::optional<std::string> hint;
  bool operator==(const VisualizationArtifactValidationError&) const = default;
};

// Nothing when the payload is a valid chart artifact, else the first failed check's error.
std::optional<VisualizationArtifactValidationError> validateVisualizationArtifact(const Json& payload);

// One widget block per valid entry of the result's "visualizations" list, in order. Invalid entries and
// entries whose widget cannot be built are left out; never throws.
std::vector<AssistantContentBlockPtr> buildRunCodeVisualizationBlocks(const Json& runCodeData);

namespace visualization {
// Date for a date text in the first present x value, record for a number, category otherwise.
XAxisType inferXAxisType(const InlineDatasetData& dataset);
// An ARGB integer, or hex text with an optional '#' ("#2563EB" is opaque); anything else gives nothing.
std::optional<ArgbColor> parseColor(const Json& value);
}  // namespace visualization

}  // namespace kestrun
