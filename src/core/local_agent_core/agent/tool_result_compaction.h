#pragma once
// Shrinking tool results before a model reads them: long lists of records become per-field statistics with
// a few sample rows, the run_code envelope loses its bulky parts, a failed run_code run becomes a short error
// summary, and long lists of records with identical keys are written as TOON tables (one header line, one
// line per row). Inputs are never changed; every function returns a new value.
#include <string>

#include "core/kernel/json.h"

namespace kestrun::agent {

// Lists longer than this become statistics.
inline constexpr size_t kCompactionRowLimit = 25;
// Uniform lists of at least this many records become TOON text.
inline constexpr size_t kToonMinimumRows = 8;

// The value, or the statistics object of a list of more than 25 items.
Json compactResultForModel(const Json& value);
// An object with "tool_calls"/"toolCalls", or with "visualizations" and "success" or "result".
bool isRunCodeEnvelope(const Json& value);
// The value, or the compacted copy of a run_code envelope.
Json compactRunCodeForModel(const Json& value);
// What the model is told about a failed run_code call: the error, at most three structured errors and a
// fixed retry instruction.
Json runCodeErrorForModel(const Json& result);
// Every uniform list of at least 8 records replaced by its TOON text; object members labelled by their key.
Json encodeLargeUniformListsAsToon(const Json& value, const std::string& label = "rows");
// "label[N]{a,b}:\n  1,2\n  3,4" of uniform rows.
std::string encodeToonRows(const std::string& label, const Json& rows);

}  // namespace kestrun::agent
