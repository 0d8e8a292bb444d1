// The chat scope of a view: found by walking up the widget parents, failing loudly only through `of`, and
// the primary session for menus outside any chat view; the composer found from inside it.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/features/agent/ui/state/agent_chat_session_store.h"
#include "core/features/agent/ui/state/agent_chat_state_notifier.h"
#include "core/kernel/errors.h"
#include "ui/features/agent/providers/agent_chat_provider.h"
#include "ui/features/agent/widgets/input/agent_chat_input_widget.h"

namespace kestrun {
namespace {

// The scope only carries the actions; an opaque stand-in object is enough to see which one arrives.
std::shared_ptr<const RenderedWidgetActionsConfig> opaqueActions() {
  auto owner = std::make_shared<int>(7);
  return {owner, reinterpret_cast<const RenderedWidgetActionsConfig*>(owner.get())};
}

TEST(ChatStateProvider, WidgetsBelowTheViewFindTheNearestScope) {
  QWidget outside;
  QWidget root;
  auto* panel = new QWidget(&root);
  auto* nested = new QWidget(panel);
  auto* deep = new QWidget(nested);
  auto notifier = std::make_shared<AgentChatStateNotifier>();
  const auto actions = opaqueActions();
  auto* provider = new AgentChatProvider(&root, notifier, "ai_side_panel_chat", nullptr, actions);
  auto innerNotifier = std::make_shared<AgentChatStateNotifier>();
  auto* inner = new AgentChatProvider(nested, innerNotifier, "inner");

  EXPECT_EQ(AgentChatProvider::maybeOf(panel), provider);
  EXPECT_EQ(AgentChatProvider::maybeOf(deep), inner);
  EXPECT_EQ(&AgentChatProvider::of(&root), provider);
  EXPECT_EQ(AgentChatProvider::widgetActionsConfigOf(panel), actions);
  EXPECT_FALSE(AgentChatProvider::widgetActionsConfigOf(deep));
  EXPECT_EQ(AgentChatProvider::tryResolve(deep)->notifier, innerNotifier);

  EXPECT_FALSE(AgentChatProvider::maybeOf(&outside));
  EXPECT_FALSE(AgentChatProvider::widgetActionsConfigOf(&outside));
  try {
    AgentChatProvider::of(&outside);
    FAIL() << "expected the lookup to fail";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(),
                 "AgentChatProvider not found in context. Make sure to wrap your widget tree with AgentChatProvider.");
  }

  int heard = 0;
  QObject::connect(provider, &AgentChatProvider::stateChanged, [&] { ++heard; });
  notifier->setLoading(true);
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(provider->state().isLoading);
}

TEST(ChatStateProvider, OutsideAnyViewOnlyThePrimarySessionResolves) {
  QWidget menu;
  auto& store = AgentChatSessionStore::instance();
  ASSERT_FALSE(store.primaryNotifier());
  EXPECT_FALSE(AgentChatProvider::tryResolve(&menu));
  EXPECT_FALSE(AgentChatProvider::tryResolve(nullptr));

  const auto primary = store.getOrCreate(kPrimaryChatSessionKey).notifier;
  EXPECT_EQ(AgentChatProvider::tryResolve(&menu)->notifier, primary);
  store.clear(kPrimaryChatSessionKey);
  EXPECT_FALSE(AgentChatProvider::tryResolve(&menu));
}

TEST(ChatStateProvider, TheComposerIsFoundFromInsideIt) {
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* input = new AgentChatInputWidget(AgentChatInputOptions{}, &page);
  layout->addWidget(input);
  auto* beside = new QWidget(&page);

  EXPECT_EQ(AgentChatInputWidget::of(input->field()), input);
  EXPECT_EQ(AgentChatInputWidget::of(input), input);
  EXPECT_EQ(AgentChatInputWidget::of(beside), nullptr);
  EXPECT_EQ(AgentChatInputWidget::of(nullptr), nullptr);

  AgentChatInputWidget::of(input->field())->injectText("from the chat service");
  EXPECT_EQ(input->draftText(), "from the chat service");
}

}  // namespace
}  // namespace kestrun
