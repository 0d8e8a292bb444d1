#pragma once
// The graph tools' world: a shown window with a session graph of a realistic run, its page notifiers, and
// helpers that find menu items, overlay buttons and the open threshold dialog by their texts.
#include <QAbstractButton>
#include <QVBoxLayout>

#include "session_graph_support.h"
#include "ui/features/training/components/graph/multi_value_graph/training_graph_toolbar.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph.h"
#include "ui/features/training/components/graph/threshold_lines/threshold_line_dialog.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"

namespace kestrun::session_graph_test {

inline TrainingSession toolsRun() {
  RealisticShape shape;
  shape.id = "run-2024-06-11";
  shape.laps = 4;
  shape.lapSeconds = 600;
  shape.power = true;
  return realisticSession(shape);
}

// The item under a path of labels; null when any step is missing.
inline const KestrunMenuItem* menuItem(const std::vector<KestrunMenuItem>& items, std::initializer_list<QString> path) {
  const std::vector<KestrunMenuItem>* level = &items;
  const KestrunMenuItem* found = nullptr;
  for (const auto& label : path) {
    found = nullptr;
    for (const auto& i : *level)
      if (i.label == label) found = &i;
    if (!found) return nullptr;
    level = &found->subItems;
  }
  return found;
}

inline bool ticked(const KestrunMenuItem* item) { return item && item->icon == glyph::check; }

class GraphToolsFixture : public BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(1200, 760);
    setKestrunRootWindow(window.get());
    auto* column = new QVBoxLayout(window.get());
    TrainingMultiValueGraphInputs in(session);
    in.graphId = session.id;
    graph = new TrainingMultiValueGraph(in, settings, selection, window.get());
    column->addWidget(graph, 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return graph->startedUp(); }, 5000));
    turn();
  }
  void TearDown() override {
    closeOverlays();
    window.reset();
    setKestrunRootWindow(nullptr);
    BusFixture::TearDown();
  }
  void closeOverlays() {
    if (window)
      for (auto* o : ModalOverlay::openOverlays(window.get())) o->finish(std::nullopt);
    drain();
  }
  static void drain() {
    for (int i = 0; i < 4; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  std::vector<KestrunMenuItem> menus(bool overflow = false) {
    return TrainingGraphMenus::build(*graph, settings, graph, overflow);
  }
  void choose(std::initializer_list<QString> path) {
    const auto items = menus();
    const auto* item = menuItem(items, path);
    ASSERT_TRUE(item && item->onTap) << path.begin()->toStdString();
    item->onTap();
    drain();
  }
  ModalOverlay* overlay() {
    const auto open = ModalOverlay::openOverlays(window.get());
    return open.isEmpty() ? nullptr : open.last();
  }
  // A button of the open overlay by its text.
  QAbstractButton* overlayButton(const QString& label) {
    auto* o = overlay();
    if (!o) return nullptr;
    for (auto* b : o->findChildren<QAbstractButton*>()) {
      auto* lb = qobject_cast<KestrunLabelButton*>(b);
      if ((b->text() == label || (lb && lb->label() == label)) && b->isVisibleTo(o)) return b;
    }
    return nullptr;
  }
  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drain();
  }
  ThresholdLineDialog* openDialog() {
    auto* o = overlay();
    return o ? o->findChild<ThresholdLineDialog*>() : nullptr;
  }
  void type(OutlinedFieldBase* field, const QString& text) {
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), text);
    drain();
  }

  TrainingSession session = toolsRun();
  GraphSettingsNotifier settings;
  SessionSelectionNotifier selection;
  std::unique_ptr<QWidget> window;
  TrainingMultiValueGraph* graph = nullptr;
};

}  // namespace kestrun::session_graph_test

namespace kestrun::session_graph_test {

// A phone-sized window (700 wide) with its own graph: the header is the variable sheet's button.
struct PhoneGraph {
  explicit PhoneGraph(const TrainingSession& s, GraphSettingsNotifier& settings, SessionSelectionNotifier& selection) {
    window = std::make_unique<QWidget>();
    window->resize(700, 800);
    setKestrunRootWindow(window.get());
    auto* column = new QVBoxLayout(window.get());
    window->show();
    TrainingMultiValueGraphInputs in(s);
    in.graphId = s.id;
    graph = new TrainingMultiValueGraph(in, settings, selection, window.get());
    column->addWidget(graph, 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return graph->startedUp(); }, 5000));
  }
  std::unique_ptr<QWidget> window;
  TrainingMultiValueGraph* graph = nullptr;
};

}  // namespace kestrun::session_graph_test
