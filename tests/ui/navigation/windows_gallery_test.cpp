// Screenshots of the in-app windows in a 1400 × 900 main area, in the light and the dark theme: tiled,
// cascaded, snapped with a hidden tab, and the page pushed instead at 849 pixels. Saved as PNG files under
// <build>/gallery/ for a person to look at; the checks are what the pictures must show.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "navigation_test_support.h"
#include "support/gallery_shots.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/navigation/kestrun_navigator.h"
#include "ui/navigation/windows/window_tab_bar_widget.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

// What a session's detail view looks like at a glance: a header, four figures and a heart-rate trace.
class SessionSketch : public QWidget {
 public:
  SessionSketch(QString title, QString date, int seed) : title_(std::move(title)), date_(std::move(date)), seed_(seed) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = appTheme();
    const KitTheme& k = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(t.text.titleMedium.withWeight(600).font());
    p.setPen(argb(k.foreground));
    p.drawText(QRectF(16, 12, width() - 32, 24), Qt::AlignLeft | Qt::AlignVCenter, title_);
    p.setFont(t.text.bodySmall.font());
    p.setPen(argb(k.mutedForeground));
    p.drawText(QRectF(16, 36, width() - 32, 18), Qt::AlignLeft | Qt::AlignVCenter, date_);

    const QStringList labels = {"Distance", "Duration", "Avg HR", "Avg pace"};
    const QStringList values = {QString("%1 km").arg(8.4 + seed_ * 1.7, 0, 'f', 1),
                                QString("%1:%2").arg(42 + seed_ * 6).arg(17 + seed_ * 9, 2, 10, QChar('0')),
                                QString("%1 bpm").arg(146 + seed_ * 4), QString("5:%1 /km").arg(2 + seed_ * 7, 2, 10, QChar('0'))};
    const double tileWidth = (width() - 32 - 3 * 8) / 4.0;
    for (int i = 0; i < 4; ++i) {
      const QRectF tile(16 + i * (tileWidth + 8), 66, tileWidth, 56);
      p.setPen(QPen(argb(k.border), 1));
      p.setBrush(argb(k.card));
      p.drawRoundedRect(tile, 6, 6);
      p.setPen(argb(k.mutedForeground));
      p.setFont(t.text.labelSmall.withSize(11).font());
      p.drawText(tile.adjusted(10, 6, -6, -28), Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
      p.setPen(argb(k.foreground));
      p.setFont(t.text.titleSmall.withWeight(600).font());
      p.drawText(tile.adjusted(10, 24, -6, -6), Qt::AlignLeft | Qt::AlignVCenter, values[i]);
    }

    const QRectF chart(16, 138, width() - 32, std::max(60, height() - 154));
    p.setPen(QPen(argb(k.border), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(chart, 6, 6);
    QPainterPath trace;
    const int n = 120;
    for (int i = 0; i <= n; ++i) {
      const double x = chart.left() + 8 + (chart.width() - 16) * i / n;
      const double hr = 0.55 + 0.25 * std::sin(i / 9.0 + seed_) + 0.1 * std::sin(i / 2.3 + 2 * seed_) + 0.1 * i / n;
      const double y = chart.bottom() - 8 - (chart.height() - 16) * std::clamp(hr, 0.0, 1.0);
      if (i == 0) trace.moveTo(x, y);
      else trace.lineTo(x, y);
    }
    p.setPen(QPen(argb(t.isDark() ? 0xFFFCA5A5 : 0xFFB91C1C), 1.6));
    p.drawPath(trace);
  }

 private:
  QString title_, date_;
  int seed_;
};

SessionSketch* session(int seed) {
  static const char* titles[] = {"Tempo Run", "Long Ride", "Intervals 6 x 800 m", "Recovery Jog", "Hill Repeats"};
  static const char* dates[] = {"Tue 12 Mar 2024 · 07:02", "Sat 16 Mar 2024 · 09:15", "Thu 21 Mar 2024 · 18:30",
                                "Fri 22 Mar 2024 · 06:45", "Sun 24 Mar 2024 · 10:05"};
  return new SessionSketch(titles[seed % 5], dates[seed % 5], seed);
}

class WindowsGallery : public MainWindowFixture {
 protected:
  // The scaffold as the top bar will hold it: a 44-pixel bar with the window tab bar under it.
  void buildScaffold() {
    auto* column = new QVBoxLayout(scaffold_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* topBar = new QWidget;
    topBar->setFixedHeight(44);
    column->addWidget(topBar);
    tabBar_ = new WindowTabBarWidget;
    column->addWidget(tabBar_);
    column->addStretch(1);
    scaffold_->setAutoFillBackground(true);
    QPalette p = scaffold_->palette();
    p.setColor(QPalette::Window, argb(appTheme().scaffoldBackground));
    scaffold_->setPalette(p);
    drain();
  }
  // Builds the main window in each theme, lets `scene` fill it and saves it as windows-<name>-<theme>.
  void inBothThemes(int width, const QString& name, const std::function<void()>& scene) {
    for (bool dark : {false, true}) {
      ThemeManager::instance().setDarkMode(dark);
      ThemeManager::instance().install();
      showMainWindow(width, 900);
      buildScaffold();
      scene();
      drain();
      saveGrab(navigator_.get(), "windows-" + name + (dark ? "-dark" : "-light"));
      TearDown();
      SetUp();
    }
  }
  WindowTabBarWidget* tabBar_ = nullptr;
};

}  // namespace

TEST_F(WindowsGallery, ThreeTiledWindows) {
  inBothThemes(1400, "tiled", [this] {
    for (int i = 0; i < 3; ++i) KestrunNavigator::to(session(i), "Run");
    drain();
    ASSERT_EQ(tabBar_->tabButtons().size(), 3);
    EXPECT_EQ(tabBar_->tabButtons()[2]->text(), "Run 3");
    EXPECT_EQ(chrome("window_1")->geometry(), QRect(456, 34, 443, 782));
  });
}

TEST_F(WindowsGallery, FourCascadedWindows) {
  inBothThemes(1400, "cascade", [this] {
    for (int i = 0; i < 4; ++i) KestrunNavigator::to(session(i), QString("Session %1").arg(i + 1));
    drain();
    // 30 pixels apart, the last one held inside the workspace at its bottom.
    EXPECT_EQ(chrome("window_3")->geometry().x() - chrome("window_0")->geometry().x(), 90);
    EXPECT_EQ(chrome("window_3")->geometry().bottom() + 1, 816);
    EXPECT_TRUE(chrome("window_3")->isActive());
  });
}

TEST_F(WindowsGallery, SnappedWindowWithAHiddenTab) {
  inBothThemes(1400, "snapped", [this] {
    KestrunNavigator::to(session(0), "Tempo Run");
    KestrunNavigator::to(session(3), "Recovery Jog");
    drain();
    controller_->hideDetailViewWindowById("window_1");
    drain();
    // The right half leaves the tab bar's start, with the hidden window's tab, in view.
    chrome("window_0")->toggleSnapMenu();
    QTest::mouseClick(chrome("window_0")->snapMenu()->rowAt(2), Qt::LeftButton);  // rightHalf
    drain();
    EXPECT_EQ(chrome("window_0")->geometry(), QRect(701, 34, 694, 862));
    ASSERT_EQ(tabBar_->tabButtons().size(), 2);
    EXPECT_EQ(tabBar_->tabButtons()[1]->toolTip(), "Hidden");
  });
}

TEST_F(WindowsGallery, PushedPageAt849) {
  inBothThemes(849, "pushed-page", [this] {
    KestrunNavigator::to(session(2), "Intervals 6 x 800 m");
    drain();
    EXPECT_EQ(controller_->windowCount(), 0);
    EXPECT_EQ(navigator_->depth(), 1);
    EXPECT_FALSE(tabBar_->isVisible());
  });
}
