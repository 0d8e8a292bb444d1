#pragma once
// Shared pieces of the dashboard dialog tests: recording file dialogs and a realistic dashboard.
#include <QApplication>
#include <QFile>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/widget_spec/widget_spec_v2.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kit/kit_test_support.h"
#include "ui/shared/file_dialogs/platform_file_dialogs.h"

namespace kestrun::test {

class FakeFileDialogs : public PlatformFileDialogs {
 public:
  std::optional<PickedFile> picked;  // nullopt: the user cancels
  std::optional<QString> savePath;   // nullopt: the user cancels
  QString proposedName, saveTitle;
  int saveDialogs = 0;

  std::optional<PickedFile> pickFile(QWidget*, const QString&) override { return picked; }
  std::optional<QString> saveFilePath(QWidget*, const QString& title, const QString& proposed, const QString&) override {
    ++saveDialogs;
    saveTitle = title;
    proposedName = proposed;
    return savePath;
  }
};

// A week of a runner's dashboard: the fixture widgets of every view.
inline std::vector<KestrunWidgetSpecV2> realisticWidgets(size_t count = 100) {
  std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/widget_spec/canonical_widgets.json");
  const Json all = Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  std::vector<KestrunWidgetSpecV2> out;
  for (const auto& w : all) {
    if (out.size() == count) break;
    out.push_back(KestrunWidgetSpecV2::fromMap(w));
  }
  return out;
}

template <class F>
void waitFor(const QFuture<F>& f) {
  while (!f.isFinished()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  drain();
}

inline QString readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

}  // namespace kestrun::test
