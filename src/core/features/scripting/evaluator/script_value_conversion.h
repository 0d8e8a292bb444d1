#pragma once
// App values (JSON) into a run's values and back, by the evaluator's conversion tables. Runs on the run's
// thread: the values belong to its runtime.
#include "core/features/scripting/runtime/runtime.h"
#include "core/kernel/json.h"

namespace kestrun {

// A session map becomes a map, a list of day rows a list of maps; anything else null. Inside a map, list
// items other than maps, texts, numbers and booleans (null, nested lists) become null.
script::Value scriptInputToEval(script::Runtime& runtime, const Json& input);

// A run's value as an app value. Map keys that are not texts take their text form; with
// `warnAboutKeys` each such key is logged as a warning.
Json scriptValueToApp(script::Runtime& runtime, const script::Value& value, bool warnAboutKeys);

// The type name the script language gives an app value ("int", "String", "List<dynamic>").
std::string scriptTypeNameOf(const Json& value);

}  // namespace kestrun
