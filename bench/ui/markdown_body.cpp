// A streaming chat answer is laid out again on every chunk. Targets: a 20 KB answer with 40 inline and 5
// display formulas and a 30-row table built and laid out from nothing under 30 ms warm; one more chunk of
// it (finished pieces kept) far below a frame; cutting 100 KB of markdown into segments under 2 ms.
// Its own main() (taken before benchmark_main's) makes the QApplication the views need.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/markdown/markdown_segments.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/markdown/kestrun_markdown_body.h"

namespace {

using namespace kestrun;

const char* const kInlineFormulas[] = {"x_i^2", "\\frac{a}{b}", "\\alpha + \\beta", "E = mc^2", "\\sqrt{n}",
                                       "\\text{TSS}_t", "e^{-t/42}", "\\bar{x}"};
const char* const kDisplayFormulas[] = {
    "\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}",
    "\\text{CTL}_t = \\text{CTL}_{t-1} + \\frac{\\text{TSS}_t - \\text{CTL}_{t-1}}{42}",
    "\\sigma = \\sqrt{\\frac{1}{N}\\sum_{i=1}^N (x_i - \\mu)^2}",
    "R = \\begin{pmatrix} \\cos\\theta & -\\sin\\theta \\\\ \\sin\\theta & \\cos\\theta \\end{pmatrix}",
    "\\int_0^T P(t)\\,dt \\approx \\sum_k P_k \\Delta t"};

// About 20 KB: paragraphs with 40 inline formulas, 5 display formulas, lists, code and a 30-row table.
QString answer() {
  QString text = QStringLiteral("# Your training week\n\n");
  int inlineCount = 0;
  for (int section = 0; section < 5; ++section) {
    text += QStringLiteral("## Part %1\n\n").arg(section + 1);
    for (int p = 0; p < 4; ++p) {
      text += QStringLiteral("Your **chronic load** follows an *exponentially weighted* average of daily stress; ");
      for (int f = 0; f < 2; ++f, ++inlineCount)
        text += QStringLiteral("the term $%1$ moves slowly while the acute load reacts within days, ")
                    .arg(QString::fromLatin1(kInlineFormulas[inlineCount % 8]));
      text += QStringLiteral("so plan easy days after hard ones and keep `ramp_rate` below eight points a week. "
                             "Long rides build fitness; intervals sharpen it; sleep makes both stick.\n\n");
    }
    text += QStringLiteral("$$%1$$\n\n").arg(QString::fromLatin1(kDisplayFormulas[section]));
    text += QStringLiteral("- Monday: rest or an easy spin\n- Tuesday: 4 x 8 min at threshold\n"
                           "- Saturday: long endurance ride\n\n> Keep the easy days easy.\n\n");
  }
  text += QStringLiteral("| Day | Sport | Duration | TSS | CTL | ATL | TSB |\n|---|---|---|---|---|---|---|\n");
  for (int row = 0; row < 30; ++row)
    text += QStringLiteral("| 2025-06-%1 | Cycling | 1:%2:00 | %3 | %4.1 | %5.3 | -%6.2 |\n")
                .arg(row + 1, 2, 10, QLatin1Char('0'))
                .arg(row % 60, 2, 10, QLatin1Char('0'))
                .arg(40 + row * 3)
                .arg(50 + row / 3)
                .arg(60 + row / 2)
                .arg(row % 10);
  text += QStringLiteral("\n");
  for (int p = 0; text.size() < 20000; ++p)
    text += QStringLiteral("\nRecovery matters as much as the work itself (note %1): sleep, food and easy days let the body "
                           "adapt, and a week with one rest day and two quality sessions is enough for most athletes.\n")
                .arg(p + 1);
  return text;
}

void BM_LayOutStreamingAnswer(benchmark::State& state) {
  const QString text = answer();
  const MarkdownStyleSheet sheet = createKestrunMarkdownStyleSheet(appTheme());
  QWidget window;
  window.resize(720, 800);
  for (auto _ : state) {
    auto* body = new KestrunMarkdownBody(text, true, sheet, &window);
    benchmark::DoNotOptimize(body->heightForWidth(700));
    body->setGeometry(0, 0, 700, body->heightForWidth(700));
    delete body;
  }
  state.counters["bytes"] = static_cast<double>(text.toUtf8().size());
}
BENCHMARK(BM_LayOutStreamingAnswer)->Unit(benchmark::kMillisecond);

// One chunk of a streaming answer: the text grows at its end; finished pieces are kept.
void BM_StreamNextChunk(benchmark::State& state) {
  const QString text = answer();
  const qsizetype cut = text.indexOf(QStringLiteral("| Day |"));  // streaming inside the last paragraph
  const MarkdownStyleSheet sheet = createKestrunMarkdownStyleSheet(appTheme());
  QWidget window;
  KestrunMarkdownBody body(text.left(cut - 40), true, sheet, &window);
  body.setGeometry(0, 0, 700, body.heightForWidth(700));
  qsizetype end = cut - 40;
  for (auto _ : state) {
    end = end + 8 <= cut ? end + 8 : cut - 40;
    body.setText(text.left(end));
    body.setGeometry(0, 0, 700, body.heightForWidth(700));
  }
}
BENCHMARK(BM_StreamNextChunk)->Unit(benchmark::kMillisecond);

void BM_SegmentHundredKilobytes(benchmark::State& state) {
  QString text;
  const QString base = answer();
  while (text.size() < 100000) text += base;
  text.truncate(100000);
  for (auto _ : state) benchmark::DoNotOptimize(splitIntoSegments(text));
  state.counters["segments"] = static_cast<double>(splitIntoSegments(text).size());
}
BENCHMARK(BM_SegmentHundredKilobytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ThemeManager::instance().install();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
