// The page area: each page is built on its first selection and kept; hidden pages keep the window size
// they last saw.
#include <QVBoxLayout>

#include "navigation_test_support.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/navigation/lazy_indexed_stack.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

struct Built {
  std::vector<int> order;
  std::vector<LazyIndexedStack::PageBuilder> builders(int count, const QString& name = "page") {
    std::vector<LazyIndexedStack::PageBuilder> out;
    for (int i = 0; i < count; ++i)
      out.push_back([this, i, name] {
        order.push_back(i);
        auto* page = new QWidget;
        page->setObjectName(name + QString::number(i));
        auto* inner = new QWidget(page);  // what a page's descendants read
        inner->setObjectName(QStringLiteral("inner"));
        return page;
      });
    return out;
  }
};

double innerWidth(LazyIndexedStack& stack, int position) {
  return windowWidthOf(stack.page(position)->findChild<QWidget*>(QStringLiteral("inner")));
}

}  // namespace

TEST(LazyIndexedStackTest, BuildsOnlyWhatWasSelected) {
  Built built;
  LazyIndexedStack stack(built.builders(12), 3);
  EXPECT_EQ(built.order, std::vector<int>{3});
  for (int i = 0; i < 12; ++i) EXPECT_EQ(stack.isBuilt(i), i == 3) << i;
  stack.setIndex(0);
  stack.setIndex(5);
  stack.setIndex(0);
  EXPECT_EQ(built.order, (std::vector<int>{3, 0, 5}));
  EXPECT_TRUE(stack.isBuilt(5));
}

TEST(LazyIndexedStackTest, HiddenPagesKeepTheWindowSizeTheyLastSaw) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  Built built;
  auto* stack = new LazyIndexedStack(built.builders(12), 0);
  layout->addWidget(stack);
  window.resize(1200, 800);
  window.show();
  drain();
  stack->setIndex(5);
  EXPECT_EQ(innerWidth(*stack, 5), 1200);
  stack->setIndex(0);
  window.resize(900, 800);
  drain();
  EXPECT_EQ(innerWidth(*stack, 5), 1200);  // frozen while hidden
  EXPECT_EQ(innerWidth(*stack, 0), 900);   // the selected page reads the live size
  stack->setIndex(5);
  EXPECT_EQ(innerWidth(*stack, 5), 900);  // live again at once
  EXPECT_EQ(innerWidth(*stack, 0), 900);
}

TEST(LazyIndexedStackTest, ListLengthChangesKeepAndForgetByPosition) {
  Built built;
  LazyIndexedStack stack(built.builders(12), 11);
  stack.setIndex(0);
  stack.setChildren(built.builders(13, "other"), 0);
  EXPECT_TRUE(stack.isBuilt(0));
  EXPECT_TRUE(stack.isBuilt(11));
  EXPECT_EQ(stack.page(11)->objectName(), "page11");
  EXPECT_FALSE(stack.isBuilt(12));
  stack.setIndex(12);
  EXPECT_EQ(stack.page(12)->objectName(), "other12");
  stack.setChildren(built.builders(12), 0);  // position 12 is forgotten
  EXPECT_EQ(stack.count(), 12);
  EXPECT_FALSE(stack.isBuilt(12));
  // The same number of children keeps built pages even when the builders changed.
  stack.setChildren(built.builders(12, "again"), 0);
  EXPECT_EQ(stack.page(0)->objectName(), "page0");
  // An index beyond the list shows nothing and builds nothing.
  const size_t builds = built.order.size();
  stack.setIndex(12);
  EXPECT_EQ(built.order.size(), builds);
}
