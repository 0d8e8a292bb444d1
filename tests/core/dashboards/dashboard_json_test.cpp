// The dashboard exchange files: reading pasted or loaded dashboard JSON, writing dashboard and widget
// exports, and the file names proposed for them.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <fstream>

#include "core/features/home/export/dashboard_export.h"
#include "core/features/home/import/dashboard_json_import.h"
#include "core/kernel/errors.h"
#include "dashboard_test_support.h"

namespace kestrun {
namespace {

using test::widgetAt;

std::string fixtureWidgets() {
  std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/widget_spec/canonical_widgets.json");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<KestrunWidgetSpecV2> realisticWidgets() {
  std::vector<KestrunWidgetSpecV2> out;
  for (const auto& w : Json::parse(fixtureWidgets())) out.push_back(KestrunWidgetSpecV2::fromMap(w));
  return out;
}

TEST(DashboardJsonImport, DashboardsComeBackInDocumentOrder) {
  const std::string text = "\xEF\xBB\xBF\n\n  {\"  Run \": [{\"version\": 2, \"id\": \"a\", \"title\": \"  Long run  \"}],"
                           " \"n\": 5, \"s\": \"x\", \"o\": {}, \"Empty\": [], \"Bike\": [{\"version\": 2.0}]}  \n";
  const auto result = parseDashboardJson(text);
  std::vector<std::string> names;
  for (const auto& [name, widgets] : result) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"  Run ", "Empty", "Bike"}));  // keys keep their spaces
  EXPECT_EQ(result.find("  Run ")->at(0).title(), "Long run");            // values are trimmed
  EXPECT_TRUE(result.find("Empty")->empty());
  EXPECT_TRUE(parseDashboardJson("{}").empty());
}

TEST(DashboardJsonImport, BadDocumentsFailWithTheirMessages) {
  const std::string version = "Unsupported widget schema version. Expected KestrunWidgetSpecV2 with version: 2.";
  const std::pair<std::string, std::string> cases[] = {
      {"", "Please enter JSON data"},
      {" \n\t ", "Please enter JSON data"},
      {"[]", "Invalid dashboard format"},
      {"\"Run\"", "Invalid dashboard format"},
      {R"({"Run": [1]})", "Invalid widget payload"},
      {R"({"Run": [{"id": "a"}]})", version},
      {R"({"Run": [{"version": "2"}]})", version},
      {R"({"Run": [{"version": 2}], "Bike": [{"version": 3}]})", version},
  };
  for (const auto& [text, message] : cases) {
    try {
      parseDashboardJson(text);
      ADD_FAILURE() << text;
    } catch (const FormatError& e) {
      EXPECT_EQ(e.what(), message) << text;
    }
  }
  EXPECT_THROW(parseDashboardJson("{ nope"), FormatError);
  EXPECT_THROW(parseDashboardJson(R"({"Run": [{"version": 2, "presentation": {"view": "Chart"}}]})"), ArgumentError);
}

TEST(DashboardExport, WidgetsRoundTripThroughTheExportFile) {
  const auto widgets = realisticWidgets();
  const std::string text = dashboardExportJson("Run / Bike: Week 1", widgets);
  EXPECT_EQ(text.rfind("{\n  \"Run / Bike: Week 1\": [\n    {\n      \"version\": 2,\n      \"id\": ", 0), 0u);
  const auto back = parseDashboardJson(text);
  ASSERT_EQ(back.size(), 1u);
  const auto& read = *back.find("Run / Bike: Week 1");
  ASSERT_EQ(read.size(), widgets.size());
  for (size_t i = 0; i < widgets.size(); ++i) {
    // The import trims text values: only the padded note text changes.
    if (widgets[i].content() && widgets[i].content()->text != read[i].content()->text) {
      EXPECT_EQ(read[i].content()->text, "Easy week \u2014 keep it light");
      continue;
    }
    EXPECT_EQ(read[i], widgets[i]) << widgets[i].id();
  }
  EXPECT_EQ(dashboardExportJson("Empty", {}), "{\n  \"Empty\": []\n}");
  const std::string one = widgetExportJson(widgets[12]);
  EXPECT_EQ(parseWidgetJsonMap(one), widgets[12].toMap());
  EXPECT_EQ(parseWidgetJsonMap(text)["id"], widgets[0].id());  // a dashboard file yields its first widget
}

// The export is the same text Python's json module writes for the same document.
TEST(DashboardExport, TextMatchesPythonsPrettyPrinter) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("export.json"));
  const std::string text = dashboardExportJson("Viikko 1 — äö", realisticWidgets());
  std::ofstream(path.toStdString(), std::ios::binary) << text << "\n";
  QProcess p;
  p.start(python, {QStringLiteral("-c"),
                   QStringLiteral("import json,sys; sys.stdout.write(json.dumps(json.load(open(sys.argv[1], "
                                  "encoding='utf-8')), indent=2, ensure_ascii=False))"),
                   path});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(p.readAllStandardOutput().toStdString(), text);
}

TEST(DashboardExport, FileNamesAreSanitised) {
  const std::pair<std::string, std::string> cases[] = {
      {"Run / Bike: Week 1", "Run___Bike__Week_1"},
      {"a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j"},
      {"tab\there  and   there", "tab_here_and_there"},
      {"Keep.Case-and.dots", "Keep.Case-and.dots"},
      {"Pyöräily\u00A0viikko", "Pyöräily_viikko"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(sanitizeFileName(name), expected) << name;
  EXPECT_EQ(exportFileName("Run / Bike: Week 1", "_dashboard.json"), "run___bike__week_1_dashboard.json");
  EXPECT_EQ(exportFileName("HR?", "_widget.json"), "hr__widget.json");
  EXPECT_EQ(exportFileName("ÄÖ", "_widget.json"), "äö_widget.json");
}

}  // namespace
}  // namespace kestrun
