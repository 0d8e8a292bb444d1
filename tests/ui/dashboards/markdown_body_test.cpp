// The markdown body: pieces and their styles, the safe form (nothing is ever loaded), the math fallback,
// the dashboard view, and screenshots of a realistic answer in both themes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QVBoxLayout>
#include <atomic>

#include "support/fake_http_server.h"
#include "support/gallery_shots.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kit/kit_test_support.h"
#include "ui/shared/markdown/kestrun_markdown_body.h"
#include "ui/shared/markdown/markdown_text_view.h"
#include "ui/shared/markdown/math_formula.h"

namespace kestrun {
namespace markdown_test {

using namespace kestrun::test;

const char* const kAnswer = R"(# Training load explained
## Fitness and fatigue
### How the model works

Your **chronic training load** (CTL) is an *exponentially weighted* average of daily stress over 42 days; the ratio $\frac{a}{b}$ of acute to chronic load and the spread $x_i^2$ of a ~~week~~ block matter most. See [the guide](https://example.com/guide) and the setting `ctl_days`.

$$\sum_{i=1}^{n} i = \frac{n(n+1)}{2}$$

The vector length is $\sqrt{\alpha^2+\beta^2}$ and a rotation by $\theta$ is

$$R = \begin{pmatrix} \cos\theta & -\sin\theta \\ \sin\theta & \cos\theta \end{pmatrix}$$

A malformed formula stays as its source: $\frac{1}$

- Base phase
  - Long easy runs
  - Strides twice a week
- Build phase
  1. Threshold intervals
  2. Tempo runs
- [x] Upload this week's FIT files
- [ ] Set a new FTP after the test

> Consistency beats intensity. Train the body you have today.

```python
def ctl(previous, tss, days=42):
    return previous + (tss - previous) / days
```

| Week | Mon | Tue | Wed | Thu | Fri | Sat | Sun | Total TSS | CTL | ATL | TSB | Notes |
|---|---|---|---|---|---|---|---|---|---|---|---|---|
| 23 | 45 | 60 | 0 | 75 | 40 | 120 | 90 | 430 | 52.1 | 61.3 | -9.2 | recovery week after the race |
| 24 | 50 | 65 | 30 | 80 | 0 | 140 | 95 | 460 | 54.0 | 66.0 | -12.0 | long ride on Saturday |
| 25 | 55 | 70 | 35 | 85 | 0 | 150 | 100 | 495 | 56.3 | 70.7 | -14.4 | first block of threshold work |

---
###### Last updated this morning
)";

template <typename T>
std::vector<T*> piecesOf(const QWidget* body) {
  std::vector<T*> out;
  for (int i = 0; i < body->layout()->count(); ++i)
    if (auto* w = dynamic_cast<T*>(body->layout()->itemAt(i)->widget())) out.push_back(w);
  return out;
}

std::vector<QWidget*> allPieces(const QWidget* body) {
  std::vector<QWidget*> out;
  for (int i = 0; i < body->layout()->count(); ++i) out.push_back(body->layout()->itemAt(i)->widget());
  return out;
}

QString pieceKind(const QWidget* w) {
  if (dynamic_cast<const MarkdownTextView*>(w)) return QStringLiteral("md");
  if (dynamic_cast<const MathView*>(w)) return w->hasHeightForWidth() ? QStringLiteral("block") : QStringLiteral("inline");
  if (qobject_cast<const QScrollArea*>(w)) return QStringLiteral("table");
  if (auto* label = qobject_cast<const QLabel*>(w)) return QStringLiteral("text:") + label->text();
  return QStringLiteral("?");
}

QString kinds(const QWidget* body) {
  QStringList out;
  for (QWidget* w : allPieces(body)) out << pieceKind(w);
  return out.join(QLatin1Char(' '));
}

MarkdownStyleSheet lightSheet() {
  ThemeManager::instance().setDarkMode(false);
  return createKestrunMarkdownStyleSheet(appTheme());
}

TEST(MarkdownBody, PiecesInOrder) {
  const MarkdownStyleSheet sheet = lightSheet();
  const struct {
    const char* text;
    const char* pieces;
  } cases[] = {
      {"Energy $E=mc^2$ here", "md inline md"},
      {"$a$ $b$", "inline inline"},  // a whitespace-only gap draws nothing
      {"Sum: $$\\sum_i x_i$$", "md block"},
      {"bad $\\frac{1}$ one", "md text:$\\frac{1}$ md"},
      {"$$\\frac{1}$$", "text:$$\\frac{1}$$"},
      {"$\\unknowncommand$", "text:$\\unknowncommand$"},
      {"costs $5 and $10", "md"},
      {"a | b\n--|--\n1 | 2\n\nafter", "table md"},
      {"   \n  ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    KestrunMarkdownBody body(QString::fromUtf8(c.text), true, sheet);
    EXPECT_EQ(kinds(&body).toStdString(), c.pieces);
  }
}

TEST(MarkdownBody, StreamingKeepsFinishedPieces) {
  KestrunMarkdownBody body(QStringLiteral("Intro $x$ then"), true, lightSheet());
  const std::vector<QWidget*> before = allPieces(&body);
  ASSERT_EQ(before.size(), 3u);
  body.setText(QStringLiteral("Intro $x$ then more text $y"));  // the last piece grew
  std::vector<QWidget*> after = allPieces(&body);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(dynamic_cast<MarkdownTextView*>(after[2])->plainText(), QStringLiteral("then more text $y"));
  body.setText(QStringLiteral("Intro $x$ then more text $y$"));
  EXPECT_EQ(kinds(&body).toStdString(), "md inline md inline");
  EXPECT_EQ(allPieces(&body)[0], before[0]);
}

TEST(MarkdownBody, StylesFromTheSheet) {
  const MarkdownStyleSheet sheet = lightSheet();
  auto formatAt = [](const MarkdownTextView& view, const QString& word) {
    const int at = view.plainText().indexOf(word);
    EXPECT_GE(at, 0) << word.toStdString();
    QTextCursor c(const_cast<InertTextDocument*>(&view.document()));
    c.setPosition(at + 1);
    return c.charFormat();
  };
  MarkdownTextView view(QStringLiteral("# Head\n\n#### Four\n\nplain **bold** *it* ~~gone~~ `code` [link](https://x.org)\n\n"
                                       "> quoted\n\n```\nblock\n```"),
                        sheet, false);
  const struct {
    const char* word;
    double size;
    int weight;
    bool italic;
    QColor color;
  } cases[] = {
      {"Head", sheet.h[0].size, 600, false, argb(sheet.h[0].color)},
      {"Four", sheet.h[3].size, 600, false, argb(sheet.h[3].color)},
      {"plain", sheet.p.size, 400, false, argb(sheet.p.color)},
      {"bold", sheet.p.size, 700, false, argb(sheet.p.color)},
      {"it", sheet.p.size, 400, true, argb(sheet.p.color)},
      {"gone", sheet.p.size, 400, false, argb(sheet.p.color)},
      {"code", sheet.code.size, 400, false, argb(sheet.code.color)},
      {"link", sheet.a.size, 400, false, argb(sheet.a.color)},
      {"quoted", sheet.blockquote.size, 400, true, argb(sheet.blockquote.color)},
      {"block", sheet.code.size, 400, false, argb(sheet.code.color)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const QTextCharFormat f = formatAt(view, QString::fromUtf8(c.word));
    EXPECT_NEAR(f.font().pointSizeF() > 0 ? f.font().pointSizeF() / 0.75 : f.font().pixelSize(), c.size, 0.01);
    EXPECT_EQ(f.font().weight(), c.weight);
    EXPECT_EQ(f.fontItalic(), c.italic);
    EXPECT_EQ(f.foreground().color(), c.color);
  }
  EXPECT_TRUE(formatAt(view, "code").font().family().contains("JetBrains"));
  EXPECT_EQ(formatAt(view, "code").background().color(), sheet.codeBackground);
  EXPECT_TRUE(formatAt(view, "link").fontUnderline());
  EXPECT_FALSE(formatAt(view, "gone").fontStrikeOut());  // drawn by the view in the muted colour
}

TEST(MarkdownBody, TableHeadAndBody) {
  MarkdownStyleSheet sheet = lightSheet();
  sheet.tableColumnsIntrinsic = true;
  MarkdownTextView view(QStringLiteral("| Day | Load |\n|---|---|\n| Monday | 45 |"), sheet, false);
  QTextCursor c(const_cast<InertTextDocument*>(&view.document()));
  c.setPosition(view.plainText().indexOf("Load") + 1);
  EXPECT_EQ(c.charFormat().font().weight(), 400);
  c.setPosition(view.plainText().indexOf("Monday") + 1);
  EXPECT_EQ(c.charFormat().font().weight(), 300);
  ASSERT_NE(c.currentTable(), nullptr);
  EXPECT_DOUBLE_EQ(c.currentTable()->format().border(), 0.5);
  EXPECT_FALSE(view.hasHeightForWidth());  // content-width columns never wrap
}

TEST(MarkdownBody, LineBreakFlag) {
  const MarkdownStyleSheet sheet = lightSheet();
  const QString text = QStringLiteral("first line\nsecond line\n\n```\ncode a\ncode b\n```");
  const QString kept = MarkdownTextView(text, sheet, true).plainText();
  const QString joined = MarkdownTextView(text, sheet, false).plainText();
  EXPECT_TRUE(kept.contains(QStringLiteral("first line\nsecond line"))) << kept.toStdString();
  EXPECT_TRUE(joined.contains(QStringLiteral("first line second line"))) << joined.toStdString();
  EXPECT_TRUE(kept.contains(QStringLiteral("code a\ncode b")));
  EXPECT_FALSE(kept.contains(QStringLiteral("code a  ")));  // code keeps its lines as written
  // continuation lines of a list item stay in their item; a new item, heading or quote still starts anew
  const struct {
    const char* text;
    const char* plain;
    int blocks;
  } cases[] = {{"- one\n  more\n- two", "one\nmore\ntwo", 2},
               {"para\n# Heading", "para\nHeading", 2},
               {"para\n> quoted\n> again", "para\nquoted\nagain", 2},
               {"`a\nb` and *c\nd*", "a\nb and c\nd", 1},
               {"    code\n    more", "code\nmore", 2},
               {"Title\n===\nnext", "Title\nnext", 2},
               {"above\n\n---\nbelow", "above\n\nbelow", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MarkdownTextView view(QString::fromUtf8(c.text), sheet, true);
    EXPECT_EQ(view.plainText().toStdString(), c.plain);
    EXPECT_EQ(view.document().blockCount(), c.blocks);
    EXPECT_FALSE(view.document().toRawText().contains(QChar(0xE000)));
  }
}

// Images show their alternative text; no file, resource or network address is ever read.
TEST(MarkdownResources, NothingIsLoaded) {
  FakeHttpServer server;
  std::atomic<int> requests{0};
  server.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content("not a picture", "image/png");
  });
  server.start();
  const MarkdownStyleSheet sheet = lightSheet();
  const QString remote = QString::fromStdString(server.baseUrl()) + "/pic.png";
  const QStringList texts = {QStringLiteral("![x](/etc/hostname)"), QStringLiteral("![x](file:///etc/hostname)"),
                             QStringLiteral("![x](%1)").arg(remote), QStringLiteral("![x](qrc:/kestrun_ui_library/fonts/lucide.ttf)")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    auto window = makeWindow(400, 200);
    auto* view = new MarkdownTextView(text, sheet, true, window.get());
    view->resize(380, 100);
    view->show();
    drain();
    (void)view->grab();  // lays out and paints everything
    EXPECT_EQ(view->document().resourceRequests(), 0);
    EXPECT_EQ(view->plainText(), QStringLiteral("x"));
  }
  // raw HTML is text, not an image either
  MarkdownTextView html(QStringLiteral("<img src=\"%1\">").arg(remote), sheet, true);
  (void)html.grab();
  EXPECT_EQ(html.document().resourceRequests(), 0);
  EXPECT_TRUE(html.plainText().contains(QStringLiteral("<img")));
  drain();
  EXPECT_EQ(requests.load(), 0);
}

TEST(MarkdownBody, FormulasTypesetInTheirStyle) {
  const MarkdownStyleSheet sheet = lightSheet();
  const auto inlineSum = MathFormula::typeset(QStringLiteral("\\sum_{i=1}^{n} i"), false, sheet.p);
  const auto displaySum = MathFormula::typeset(QStringLiteral("\\sum_{i=1}^{n} i"), true, sheet.p);
  ASSERT_TRUE(inlineSum && displaySum);
  // display style sets the limits above and below: taller and narrower than the text style's scripts
  EXPECT_GT(displaySum->ascent() + displaySum->descent(), 1.4 * (inlineSum->ascent() + inlineSum->descent()));
  EXPECT_LT(displaySum->width(), inlineSum->width());
  const auto frac = MathFormula::typeset(QStringLiteral("\\frac{a}{b}"), true, sheet.p);
  const auto tfrac = MathFormula::typeset(QStringLiteral("\\tfrac{a}{b}"), true, sheet.p);
  ASSERT_TRUE(frac && tfrac);
  EXPECT_GT(frac->ascent(), tfrac->ascent());
  // a bigger base style gives a bigger formula
  const auto big = MathFormula::typeset(QStringLiteral("x^2"), false, sheet.h[0]);
  const auto small = MathFormula::typeset(QStringLiteral("x^2"), false, sheet.p);
  EXPECT_GT(big->width(), small->width());
  EXPECT_FALSE(MathFormula::typeset(QStringLiteral("\\frac{1}"), false, sheet.p));
}

TEST(MarkdownBody, WideTableScrollsSideways) {
  const MarkdownStyleSheet sheet = lightSheet();
  auto window = makeWindow(320, 400);
  auto* column = new QVBoxLayout(window.get());
  auto* body = new KestrunMarkdownBody(
      QStringLiteral("| a | b | c | d |\n|---|---|---|---|\n| a long cell of text | another long cell | and a third | "
                     "and a fourth one |"),
      false, sheet);
  column->addWidget(body);
  column->addStretch(1);
  drain();
  const auto tables = piecesOf<QScrollArea>(body);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_LE(tables[0]->width(), body->width());
  EXPECT_GT(tables[0]->horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(tables[0]->widget()->width(), tables[0]->viewport()->width());
}

TEST(MarkdownBody, WidgetDisplay) {
  ThemeManager::instance().setDarkMode(false);
  const struct {
    const char* content;
    const char* expected;
  } cases[] = {{"", "No content"}, {"line one\nline two", "line one\nline two"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    MarkdownWidgetDisplay display(QString::fromUtf8(c.content));
    const auto views = piecesOf<MarkdownTextView>(display.body());
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->plainText(), QString::fromUtf8(c.expected));
  }
}

TEST(MarkdownBody, Gallery) {
  for (bool dark : {false, true}) {
    auto window = makeWindow(560, 1500, dark);
    window->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(16, 16, 16, 16);
    auto* body = new KestrunMarkdownBody(QString::fromUtf8(kAnswer), true, createKestrunMarkdownStyleSheet(appTheme()));
    column->addWidget(body);
    column->addStretch(1);
    drain();
    const auto tables = piecesOf<QScrollArea>(body);
    ASSERT_EQ(tables.size(), 1u);
    tables[0]->horizontalScrollBar()->setValue(90);  // scrolled sideways
    const int height = body->heightForWidth(body->width());
    window->resize(560, height + 32);
    drain();
    saveGrab(window.get(), dark ? "markdown_dark" : "markdown_light");
  }
}

}  // namespace markdown_test
}  // namespace kestrun
