// Parsing a 2 MB chat-completions event stream of 20,000 small deltas (text and tool-call arguments),
// fed in 16 KB network pieces, into stream events. Target: under 50 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "core/features/agent/local/llm/openai_compatible_provider.h"

namespace {

using namespace kestrun::agent;

std::string sseBody() {
  std::string body;
  body.reserve(2'200'000);
  body += "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"c1\",\"function\":{\"name\":\"metric_query\",\"arguments\":\"\"}}]}}]}\n\n";
  for (int i = 0; i < 20'000; ++i) {
    if (i % 4 == 3)
      body += "data: {\"choices\":[{\"index\":0,"
              "\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\"{\\\"k\\\":1}\"}}]},"
              "\"finish_reason\":null}]}\n\n";
    else
      body += "data: {\"id\":\"chatcmpl-0123456789\","
              "\"choices\":[{\"index\":0,\"delta\":{\"content\":\"Ausdauer läuft \"},\"finish_reason\":null}]}\n\n";
  }
  body += "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":10,\"completion_tokens\":20000,\"total_tokens\":20010}}\n\n";
  body += "data: [DONE]\n\n";
  return body;
}

void BM_SseStream(benchmark::State& state) {
  const std::string body = sseBody();
  constexpr size_t kPiece = 16 * 1024;
  for (auto _ : state) {
    size_t events = 0;
    OpenAISseParser parser("m", [&](LLMStreamEvent) { ++events; });
    for (size_t at = 0; at < body.size(); at += kPiece)
      parser.feed(std::string_view(body).substr(at, std::min(kPiece, body.size() - at)));
    parser.finish();
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_SseStream)->Unit(benchmark::kMillisecond);

}  // namespace
