#pragma once
// Start-up registration of the custom-script evaluator, kept apart so the start-up sequence includes little.

namespace kestrun {

class ServiceContainer;

// Registers the one ScriptEvaluator as the app's CustomScriptEvaluator.
void registerScriptEvaluator(ServiceContainer& c);

}  // namespace kestrun
