#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

#include "core/local_agent_core/agent/tool_result_compaction.h"

namespace kestrun::agent {
namespace {

Json rows(int count, const std::function<Json(int)>& row) {
  Json out = Json::array();
  for (int i = 0; i < count; ++i) out.push_back(row(i));
  return out;
}

TEST(Compaction, LongListsBecomeStatisticsOverAllRows) {
  const Json twentyFive = rows(25, [](int i) { return Json{{"i", i}}; });
  EXPECT_EQ(compactResultForModel(twentyFive), twentyFive);

  // Field "v" is a number in some rows and a text in others; only the numbers count.
  const Json input = rows(26, [](int i) {
    Json row{{"day", "d" + std::to_string(i)}, {"km", i % 3 == 0 ? Json(2) : Json(1.5)}};
    row["v"] = i < 3 ? Json(i) : Json("n/a");
    return row;
  });
  const Json compact = compactResultForModel(input);
  EXPECT_EQ(compact["_note"],
            "Large result (26 rows) summarized to per-field stats computed over ALL rows. Use these aggregates "
            "(mean/min/max) to answer; do not recompute from the sample rows.");
  EXPECT_EQ(compact["rowCount"], 26);
  EXPECT_EQ(compact["fieldStats"].dump(),
            R"({"km":{"count":26,"mean":1.67,"min":1.5,"max":2},"v":{"count":3,"mean":1.0,"min":0,"max":2}})");
  EXPECT_EQ(compact["sampleRows"], Json(std::vector<Json>(input.begin(), input.begin() + 3)));
  EXPECT_EQ(input.size(), 26u);  // the input is untouched

  const Json numbers = rows(30, [](int i) { return Json(i); });
  EXPECT_EQ(compactResultForModel(numbers).dump(),
            R"({"_note":"Large result truncated for context (30 items).","rowCount":30,"sample":[0,1,2,3,4]})");
  EXPECT_EQ(compactResultForModel(Json{{"a", 1}}), (Json{{"a", 1}}));
}

TEST(Compaction, MeansKeepTwoDecimals) {
  struct Case {
    std::vector<double> values;  // of field "x"; rows without it pad the list to 26
    const char* mean;
  };
  for (const Case& c : std::vector<Case>{{{2, 0, 0}, "0.67"},
                                         {{1, 1}, "1.0"},
                                         {{0.125}, "0.13"},  // halves go up, as fixed-point text rounds them
                                         {{-0.125}, "-0.13"},
                                         {{1e22}, "1e+22"},
                                         {{1.005}, "1.0"}}) {  // 1.005 is stored a hair below
    Json list = Json::array();
    for (double v : c.values) list.push_back(Json{{"x", v}});
    while (list.size() < 26) list.push_back(Json{{"y", 0}});
    EXPECT_EQ(compactResultForModel(list)["fieldStats"]["x"]["mean"].dump(), c.mean);
  }
}

TEST(Compaction, RunCodeEnvelopesLoseTheirBulk) {
  const Json envelope = Json::parse(R"({
    "success": true,
    "result": {"weekly": [1,2,3], "rows": )" + rows(30, [](int i) { return Json{{"w", i}}; }).dump() + R"(, "n": 5},
    "logs": ["ok"],
    "tool_calls": [
      {"tool_name": "metric_query", "arguments": {}, "result": [1,2,3], "execution_time_ms": 12},
      {"toolName": "list_tags", "result": {"rows": [1,2]}},
      {"tool_name": "sqlite_query", "result": {"data": [1]}, "error": "boom"},
      {"tool_name": "get_readiness", "result": {"score": 80}},
      {"tool_name": "x"},
      "not a record"
    ],
    "visualizations": [{"kind": "chart", "title": "A", "fields": [1,2], "rows": [1,2,3]}, {"title": "B"}, 7]
  })");
  const Json compact = compactRunCodeForModel(envelope);
  EXPECT_EQ(compact["result"]["weekly"].dump(), "[1,2,3]");
  EXPECT_EQ(compact["result"]["rows"]["rowCount"], 30);
  EXPECT_EQ(compact["result"]["n"], 5);
  EXPECT_EQ(compact["logs"].dump(), R"(["ok"])");
  EXPECT_EQ(compact["tool_calls"].dump(),
            R"([{"tool_name":"metric_query","row_count":3,"execution_time_ms":12},)"
            R"({"tool_name":"list_tags","row_count":2},{"tool_name":"sqlite_query","row_count":1,"error":"boom"},)"
            R"({"tool_name":"get_readiness","row_count":1},{"tool_name":"x","row_count":0}])");
  EXPECT_EQ(compact["visualizations"].dump(),
            R"([{"kind":"chart","title":"A","fieldCount":2,"rowCount":3},{"kind":"chart","title":"B","fieldCount":0,"rowCount":0}])");
  EXPECT_EQ(compact["visualization_emitted"], true);

  EXPECT_TRUE(isRunCodeEnvelope(Json{{"toolCalls", 1}}));
  EXPECT_TRUE(isRunCodeEnvelope(Json{{"visualizations", Json::array()}, {"result", 1}}));
  EXPECT_FALSE(isRunCodeEnvelope(Json{{"visualizations", Json::array()}}));
  EXPECT_FALSE(isRunCodeEnvelope(Json::array()));
  const Json plain{{"rows", rows(30, [](int i) { return i; })}};
  EXPECT_EQ(compactRunCodeForModel(plain), plain);
  // No charts: nothing is added.
  EXPECT_FALSE(compactRunCodeForModel(Json{{"toolCalls", "x"}, {"visualizations", Json::array()}}).contains("visualization_emitted"));
  EXPECT_EQ(compactRunCodeForModel(Json{{"toolCalls", "x"}})["toolCalls"].dump(), "[]");
}

TEST(Compaction, AFailedRunCodeCallGivesAShortErrorAndTheRetryText) {
  Json errors = Json::array();
  for (int i = 0; i < 5; ++i)
    errors.push_back(Json{{"type", "runtime"}, {"message", "m" + std::to_string(i)}, {"line", i}, {"code_snippet", nullptr},
                          {"stack", "dropped"}});
  const Json failed{{"error", nullptr}, {"metadata", Json{{"run_code_result", Json{{"error", "Bad state: x"}, {"structured_errors", errors}}}}}};
  const Json payload = runCodeErrorForModel(failed);
  EXPECT_EQ(payload["error"], "Bad state: x");
  EXPECT_EQ(payload["structured_errors"].dump(),
            R"([{"type":"runtime","message":"m0","line":0},{"type":"runtime","message":"m1","line":1},)"
            R"({"type":"runtime","message":"m2","line":2}])");
  const std::string retry = payload["retry_instruction"];
  EXPECT_EQ(retry.size(), 299u);
  EXPECT_EQ(retry.rfind("Retry run_code once with simpler", 0), 0u);
  EXPECT_NE(retry.find("`final value = row['metric'] as num?;`"), std::string::npos);
  EXPECT_EQ(retry.substr(retry.size() - 67), "Do not use a direct `as num` cast on potentially sparse query rows.");

  EXPECT_EQ(runCodeErrorForModel(Json{{"error", "outer"}, {"result", Json{{"error", "inner"}}}})["error"], "outer");
  EXPECT_EQ(runCodeErrorForModel(Json{{"result", Json{{"error", "inner"}, {"structured_errors", Json::array({1, 2})}}}}).dump(),
            R"({"error":"inner","retry_instruction":")" + retry + "\"}");
  EXPECT_EQ(runCodeErrorForModel(Json::object())["error"], "run_code failed");
}

// The TOON fixtures go to the build folder, each beside the JSON it encodes, for a reference decoder.
void writeFixture(const std::string& name, const std::string& toon, const Json& decoded) {
  const QString folder = QStringLiteral(KESTRUN_BINARY_DIR "/tests/toon");
  QDir().mkpath(folder);
  QFile text(folder + "/" + QString::fromStdString(name) + ".toon");
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(toon.data(), static_cast<qint64>(toon.size()));
  QFile json(folder + "/" + QString::fromStdString(name) + ".json");
  ASSERT_TRUE(json.open(QIODevice::WriteOnly));
  const std::string expected = decoded.dump(2);
  json.write(expected.data(), static_cast<qint64>(expected.size()));
}

const char* kExampleRows = R"([
  {"day":1,"km":5.2,"pace":6.1}, {"day":2,"km":10,"pace":5.8}, {"day":3,"km":null,"pace":null},
  {"day":4,"km":7.5,"pace":6}, {"day":5,"km":12.25,"pace":5.55}, {"day":6,"km":3,"pace":7.2},
  {"day":7,"km":21.1,"pace":5.9}, {"day":8,"km":8,"pace":6.3}])";

TEST(Toon, EightUniformRowsBecomeOneTable) {
  const Json example = Json::parse(kExampleRows);
  const Json encoded = encodeLargeUniformListsAsToon(example);
  ASSERT_TRUE(encoded.is_string());
  EXPECT_EQ(encoded.get<std::string>(),
            "rows[8]{day,km,pace}:\n  1,5.2,6.1\n  2,10,5.8\n  3,null,null\n  4,7.5,6\n  5,12.25,5.55\n  6,3,7.2\n"
            "  7,21.1,5.9\n  8,8,6.3");
  writeFixture("example", encoded, Json{{"rows", example}});

  const Json inside = encodeLargeUniformListsAsToon(Json{{"daily-runs", example}, {"", example}, {"n", 1}});
  EXPECT_EQ(inside["daily-runs"].get<std::string>().substr(0, 28), "daily_runs[8]{day,km,pace}:\n");
  EXPECT_EQ(inside[""].get<std::string>().substr(0, 9), "rows[8]{d");
  EXPECT_EQ(inside["n"], 1);

  Json seven = example;
  seven.erase(7);
  EXPECT_EQ(encodeLargeUniformListsAsToon(seven), seven);
}

TEST(Toon, OnlyUniformRowsAreTables) {
  Json reordered = Json::parse(kExampleRows);
  reordered[3] = Json{{"km", 7.5}, {"day", 4}, {"pace", 6}};
  EXPECT_TRUE(encodeLargeUniformListsAsToon(reordered).is_array());
  Json extraKey = Json::parse(kExampleRows);
  extraKey[0]["x"] = 1;
  EXPECT_TRUE(encodeLargeUniformListsAsToon(extraKey).is_array());
  // Lists inside lists are labelled "rows".
  const Json nested = encodeLargeUniformListsAsToon(Json::array({Json::parse(kExampleRows), 5}));
  EXPECT_EQ(nested[0].get<std::string>().substr(0, 8), "rows[8]{");
  EXPECT_EQ(nested[1], 5);
}

TEST(Toon, CellsAreQuotedOnlyWhenTheyMustBe) {
  const Json input = rows(8, [](int i) {
    const std::vector<std::string> names{"plain", "has, comma", " leading", "trailing ", "", "line\nbreak",
                                         "say \"hi\"", "ünïcode"};
    return Json{{"name", names[static_cast<size_t>(i)]}, {"ok", i % 2 == 0}, {"real", i + 0.5}, {"big", 1e21 * (i + 1)}};
  });
  const std::string toon = encodeLargeUniformListsAsToon(input).get<std::string>();
  EXPECT_EQ(toon,
            "rows[8]{name,ok,real,big}:\n"
            "  plain,true,0.5,1e+21\n"
            "  \"has, comma\",false,1.5,2e+21\n"
            "  \" leading\",true,2.5,3e+21\n"
            "  \"trailing \",false,3.5,4e+21\n"
            "  \"\",true,4.5,5e+21\n"
            "  \"line\\nbreak\",false,5.5,6e+21\n"
            "  \"say \\\"hi\\\"\",true,6.5,7e+21\n"
            "  ünïcode,false,7.5,8e+21");
  writeFixture("quoting", toon, Json{{"rows", input}});

  const Json nested = rows(8, [](int i) { return Json{{"id", i}, {"tags", Json::array({"a", "b"})}, {"m", Json{{"k", 1}}}}; });
  const std::string first = "x_y[8]{id,tags,m}:\n  0,\"[\\\"a\\\",\\\"b\\\"]\",\"{\\\"k\\\":1}\"\n";
  EXPECT_EQ(encodeToonRows("x y", nested).substr(0, first.size()), first);
}

}  // namespace
}  // namespace kestrun::agent
