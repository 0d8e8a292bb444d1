#include "ui/navigation/commands/command_palette.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>
#include <set>

#include "core/data/database/kestrun_database.h"
#include "core/data/search/generic_search.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/guarded_zone.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/navigation/commands/global_command_service.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/kestrun_navigator.h"
#include "ui/navigation/navigation_glyphs.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/shared/utils/app_device_class.h"
#include "ui/shared/utils/date_format_helper.h"
#include "ui/shared/utils/delayed_call.h"
#include "ui/shared/utils/widget_helpers.h"

namespace kestrun {
namespace {

using std::chrono::milliseconds;

bool gPaletteOpen = false;

CommandPaletteHooks& hooks() {
  static CommandPaletteHooks h;
  return h;
}

QFuture<std::vector<GenericSearchRecord>> defaultSearch(const std::string& query) {
  auto database = ServiceContainer::instance().tryFind<KestrunDatabase>();
  if (!database) return QtFuture::makeReadyFuture(std::vector<GenericSearchRecord>());
  return QtConcurrent::run([database, query] { return searchGenericRecords(*database, query); });
}

QColor accentColor() { return argb(appTheme().isDark() ? 0xFFFECACA : 0xFFC2185B); }
QColor selectedRowColor() { return argb(appTheme().isDark() ? 0xFF2C2C2E : 0xFFF8F9FA); }

QColor chipColor(const std::string& text) {
  const QString value = QString::fromStdString(text).trimmed();
  if (value.startsWith('#')) {
    const QColor c(value);
    if (c.isValid()) return c;
  }
  bool ok = false;
  const qulonglong number = value.toULongLong(&ok, value.startsWith(QLatin1String("0x")) ? 16 : 10);
  if (ok) return QColor::fromRgba(static_cast<QRgb>(number));
  return argb(appTheme().scheme.primary);
}

// "Refresh integrations": the account's integrations, then the locally active ones, up to now.
Command refreshIntegrationsCommand() {
  Command c;
  c.name = "Refresh integrations";
  c.secondaryText = "Past month";
  c.icon = nav_glyph::refresh;
  c.requiredPage = RequiredPage::integrations;
  c.action = [] {
    const NavigationRegistry& registry = navigationRegistry();
    auto sync = [](std::vector<std::string> accountIntegrations) {
      const auto& run = navigationRegistry().integrations.syncOAuthAndLocalIntegrations;
      if (!run) {
        reportUncaughtError(std::make_exception_ptr(StateError("No sync function is registered under \"syncFunction\"")));
        return;
      }
      // Up to now: ending at the start of today left today out.
      const DateTime now = clock().now();
      (void)run(accountIntegrations, {now.startOfDay().addDays(-28), now});
    };
    if (!registry.account.getActiveIntegrations) {
      sync({});
      return;
    }
    whenFinished(qApp, registry.account.getActiveIntegrations(), sync,
                 [](std::exception_ptr error) { reportUncaughtError(error); });
  };
  return c;
}

// The commands left after the refreshes of inactive integrations, asked one after the other.
QFuture<std::vector<Command>> filterCommandsForInactiveIntegrations(std::vector<Command> commands) {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> kRefreshes = {
      {"polar", {"Refresh Polar integration", "Refresh Polar for time range"}},
      {"oura", {"Refresh Oura integration", "Refresh Oura for time range"}},
      {"garmin", {"Refresh Garmin integration"}},
      {"intervals", {"Refresh Intervals integration", "Refresh Intervals for time range"}},
      {"apple_health", {"Refresh Apple Health integration"}}};
  auto promise = std::make_shared<QPromise<std::vector<Command>>>();
  promise->start();
  auto inactive = std::make_shared<std::set<std::string>>();
  auto finish = [promise, inactive, commands] {
    std::vector<Command> kept;
    for (const Command& c : commands)
      if (!inactive->count(c.name)) kept.push_back(c);
    promise->addResult(std::move(kept));
    promise->finish();
  };
  auto step = std::make_shared<std::function<void(size_t)>>();
  *step = [step, inactive, finish](size_t i) {
    if (i == kRefreshes.size()) {
      finish();
      *step = nullptr;  // breaks the self-reference
      return;
    }
    const auto& [name, labels] = kRefreshes[i];
    auto markInactive = [inactive, labels = labels] { inactive->insert(labels.begin(), labels.end()); };
    const auto& isActive = navigationRegistry().integrations.isIntegrationActive;
    if (!isActive) {
      markInactive();
      (*step)(i + 1);
      return;
    }
    whenFinished(
        qApp, isActive(name),
        [step, i, markInactive](bool active) {
          if (!active) markInactive();
          (*step)(i + 1);
        },
        [step, i, markInactive](std::exception_ptr) {
          markInactive();
          (*step)(i + 1);
        });
  };
  (*step)(0);
  return promise->future();
}

}  // namespace

// The rows of the palette; painted by the delegate below.
class PaletteListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(entries_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      return QString::fromStdString(entries_[static_cast<size_t>(index.row())].name);
    return {};
  }
  void setEntries(std::vector<Command> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
  }
  const std::vector<Command>& entries() const { return entries_; }
  const Command& at(int row) const { return entries_[static_cast<size_t>(row)]; }

 private:
  std::vector<Command> entries_;
};

namespace {

QString detailText(const Command& c) {
  if (c.secondaryWidgets) {
    QStringList parts;
    for (const auto& item : *c.secondaryWidgets) parts.push_back(QString::fromStdString(item));
    return parts.join(QStringLiteral("  \u2022  "));
  }
  return c.secondaryText ? QString::fromStdString(*c.secondaryText) : QString();
}

class PaletteRowDelegate : public QStyledItemDelegate {
 public:
  PaletteRowDelegate(PaletteListModel* model, const CommandDialog* dialog, QObject* parent)
      : QStyledItemDelegate(parent), model_(model), dialog_(dialog) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Command& c = model_->at(index.row());
    int h = 12 + 20;
    if (!detailText(c).isEmpty()) h += 17;
    if (!c.subWidgets.empty()) h += 24;
    h += 12;
    if (dialog_->isPhone()) h = std::max(h, 44);
    return {option.rect.width(), h};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Command& c = model_->at(index.row());
    const AppTheme& t = appTheme();
    const bool ask = c.name == kAskKestrunAiLabel;
    const bool selected = index.row() == dialog_->selectedIndex();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(option.rect).adjusted(6, 2, -6, -2);
    if (selected) {
      p->setPen(Qt::NoPen);
      p->setBrush(selectedRowColor());
      p->drawRoundedRect(row, 8, 8);
    }
    if (ask) {
      p->setPen(QPen(accentColor(), 1));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    const QColor foreground = ask ? accentColor() : argb(t.scheme.onSurface);
    const double x = row.left() + 12;
    double y = row.top() + 10;
    p->drawPixmap(QPointF(x, y + 2), glyphPixmap(c.icon, 16, foreground, p->device()->devicePixelRatioF()));
    const double textX = x + 16 + 12;
    const double textW = row.right() - 12 - textX;
    QFont label = t.text.bodyMedium.withSize(14).withWeight(500).font();
    p->setFont(label);
    p->setPen(foreground);
    p->drawText(QRectF(textX, y, textW, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(label).elidedText(QString::fromStdString(c.name), Qt::ElideRight, textW));
    y += 20;
    const QString detail = detailText(c);
    if (!detail.isEmpty()) {
      QFont small = t.text.bodySmall.withSize(12).withWeight(400).font();
      p->setFont(small);
      p->setPen(withOpacity(argb(t.scheme.onSurface), 0.55));
      p->drawText(QRectF(textX, y, textW, 17), Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetricsF(small).elidedText(detail, Qt::ElideRight, textW));
      y += 17;
    }
    if (!c.subWidgets.empty()) {
      QFont chipFont = t.text.labelSmall.withSize(11).withWeight(500).font();
      p->setFont(chipFont);
      const QFontMetricsF fm(chipFont);
      double cx = textX;
      for (const CommandChip& chip : c.subWidgets) {
        const QString text = QString::fromStdString(chip.label);
        const double w = fm.horizontalAdvance(text) + 12;
        if (cx + w > row.right() - 12) break;
        const QRectF box(cx, y + 4, w, 18);
        const QColor color = chipColor(chip.color);
        p->setPen(QPen(color, 1));
        p->setBrush(withOpacity(color, 0.15));
        p->drawRect(box);
        p->setPen(foreground);
        p->drawText(box, Qt::AlignCenter, text);
        cx += w + 6;
      }
    }
    p->restore();
  }

 private:
  PaletteListModel* model_;
  const CommandDialog* dialog_;
};

}  // namespace

void setCommandPaletteHooksForTesting(CommandPaletteHooks h) { hooks() = std::move(h); }

bool isCommandPaletteOpen() { return gPaletteOpen; }

CommandDialog::CommandDialog(std::vector<Command> commands, bool phone, std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      commands_(std::move(commands)),
      phone_(phone),
      close_(std::move(close)),
      field_(new QLineEdit(this)),
      list_(new QListView(this)),
      model_(new PaletteListModel(this)) {
  setObjectName(QStringLiteral("commandPalette"));
  debounce_ = hooks().debounceTimers ? hooks().debounceTimers() : makeUiThreadTimer();
  auto* column = new QVBoxLayout(this);
  if (phone_) {
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);
  } else {
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
  }
  field_->setObjectName(QStringLiteral("commandPaletteField"));
  field_->setPlaceholderText(QStringLiteral("Search, ask or type a command"));
  field_->setFont(appTheme().text.bodyMedium.withSize(14).font());
  field_->setMinimumHeight(40);
  field_->setClearButtonEnabled(true);
  field_->setFrame(false);
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 4px 8px; }"));
  column->addWidget(field_);
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette line = divider->palette();
  line.setColor(QPalette::Window, withOpacity(argb(appTheme().scheme.outline), 0.2));
  divider->setPalette(line);
  column->addWidget(divider);
  list_->setModel(model_);
  list_->setItemDelegate(new PaletteRowDelegate(model_, this, list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setUniformItemSizes(false);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setMouseTracking(!phone_);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  list_->setFocusPolicy(Qt::NoFocus);
  column->addWidget(list_, 1);

  connect(field_, &QLineEdit::textChanged, this, &CommandDialog::filterCommands);
  if (!phone_) {
    field_->installEventFilter(this);
    connect(list_, &QListView::entered, this, [this](const QModelIndex& i) { setSelectedIndex(i.row()); });
  }
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) {
    setSelectedIndex(i.row());
    executeSelectedCommand();
  });
  // The list is rebuilt when the theme changes (the ask entry reads it), which drops a query's results.
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { rebuildWithoutQuery(); });
  rebuildWithoutQuery();

  if (!phone_) {
    intro_ = makeIntroAnimation(this, 300, [this](double progress) {
      introProgress_ = progress;
      update();
    });
  }
}

CommandDialog::~CommandDialog() {
  if (debounce_) debounce_->cancel();
}

const std::vector<Command>& CommandDialog::entries() const { return model_->entries(); }

QSize CommandDialog::sizeHint() const {
  const QWidget* w = window();
  const int height = w ? static_cast<int>(w->height() * 0.6) : 480;
  return {640, std::max(160, height)};
}

void CommandDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!phone_) {
    field_->setFocus();
    if (intro_ && intro_->duration() > 0 && intro_->state() != QAbstractAnimation::Running && !introStarted_) {
      introStarted_ = true;
      introProgress_ = 0;
      intro_->start();
    }
  }
}

void CommandDialog::paintEvent(QPaintEvent*) {
  if (phone_) return;
  // The panel: rounded, with a shadow, sliding 50 px down into place while it fades in.
  const AppTheme& t = appTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(introProgress_);
  const QRectF panel = QRectF(rect()).adjusted(1, 1, -1, -1);
  for (int i = 3; i >= 1; --i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 10 * i));
    p.drawRoundedRect(panel.adjusted(-i, -i + 2, i, i + 2), 12 + i, 12 + i);
  }
  p.setBrush(argb(t.dialogBackground));
  p.setPen(QPen(argb(t.dialogBorder), 1));
  p.drawRoundedRect(panel, 12, 12);
}

void CommandDialog::setSelectedIndex(int index) {
  if (index == selected_) return;
  selected_ = index;
  if (index >= 0 && index < model_->rowCount()) list_->scrollTo(model_->index(index));
  list_->viewport()->update();
}

void CommandDialog::setEntries(std::vector<Command> entries) {
  model_->setEntries(std::move(entries));
  selected_ = 0;
  list_->scrollToTop();
  list_->viewport()->update();
  emit entriesChanged();
}

std::optional<Command> CommandDialog::askEntry(const std::string& query) const {
  if (!navigationRegistry().openers.agentChat) return std::nullopt;
  QPointer<const CommandDialog> self(this);
  return createAskAICommand(query, [query] {
    callAfter(milliseconds(200), nullptr, [query] {
      KestrunAppNavigator::back();
      QWidget* context = KestrunAppNavigator::current();
      if (!context) return;
      if (isAppMobileSize(context)) {
        if (auto navigation = ServiceContainer::instance().tryFind<MainNavigationController>())
          navigation->handleScreenChanged(1);
        return;
      }
      const auto& chat = navigationRegistry().openers.agentChat;
      if (!chat) return;
      AgentChatOptions options;
      options.sessionKey = "agent_chat_" + std::to_string(clock().now().millisecondsSinceEpoch());
      options.showAppBar = true;
      options.startNewConversation = true;
      if (!query.empty()) options.initialMessage = query;
      KestrunWindowManagerController::ensureRegistered()->openInDetailView(chat(options), QStringLiteral("Kestrun AI"));
    });
  });
}

PaletteRecordOpener CommandDialog::recordOpener() const {
  return [](const PaletteRecord& record) -> std::function<void()> {
    const ViewOpeners& openers = navigationRegistry().openers;
    switch (record.kind) {
      case DomainType::training:
        return [id = record.id] {
          KestrunAppNavigator::back();
          if (const auto& open = navigationRegistry().openers.openTrainingSessionDetailsById) open(id);
        };
      case DomainType::sleep:
        if (!openers.sleepDetailsView) return {};
        return [record] {
          KestrunAppNavigator::back();
          if (const auto& view = navigationRegistry().openers.sleepDetailsView)
            KestrunNavigator::to(view(record.id, record.integration),
                                 QStringLiteral("Sleep ") + QString::fromStdString(record.dateText));
        };
      case DomainType::activity:
        if (!openers.activityDetailsView || !record.date) return {};
        return [record] {
          KestrunAppNavigator::back();
          if (const auto& view = navigationRegistry().openers.activityDetailsView)
            KestrunWindowManagerController::ensureRegistered()->openInDetailView(
                view(*record.date, record.integration), QStringLiteral("Activity ") + QString::fromStdString(record.dateText));
        };
      default:
        return {};
    }
  };
}

void CommandDialog::rebuildWithoutQuery() {
  ++generation_;
  if (debounce_) debounce_->cancel();
  std::vector<Command> entries;
  if (auto ask = askEntry({})) entries.push_back(std::move(*ask));
  entries.insert(entries.end(), commands_.commands().begin(), commands_.commands().end());
  setEntries(std::move(entries));
}

void CommandDialog::filterCommands(const QString& text) {
  debounce_->cancel();
  const std::string query = text.toStdString();
  if (query.empty()) {
    rebuildWithoutQuery();
    return;
  }
  const uint64_t generation = ++generation_;
  QPointer<CommandDialog> self(this);
  debounce_->start(milliseconds(100), [self, generation, query] {
    if (!self || generation != self->generation_) return;
    const PaletteSearch& search = hooks().search;
    QFuture<std::vector<GenericSearchRecord>> results;
    try {
      results = search ? search(query) : defaultSearch(query);
    } catch (const std::exception& e) {
      getLogger().error("Command palette search failed", std::string(e.what()));
      return;
    }
    whenFinished(
        self.data(), results,
        [self, generation, query](std::vector<GenericSearchRecord> found) {
          // A newer query (or a cleared field) supersedes these results.
          if (!self || generation != self->generation_) return;
          PaletteFormats formats;
          formats.datePattern = DateFormatHelper::themePattern(self).toStdString();
          self->setEntries(paletteEntriesForQuery(self->askEntry(query), self->commands_, query, found, formats,
                                                  self->recordOpener()));
        },
        [](std::exception_ptr error) { getLogger().error("Command palette search failed", exceptionMessage(error)); });
  });
}

void CommandDialog::executeSelectedCommand() {
  if (entries().empty()) return;
  const int index = std::clamp(selected_, 0, static_cast<int>(entries().size()) - 1);
  const Command command = entries()[static_cast<size_t>(index)];
  if (close_) close_();
  const auto action = command.action ? command.action : [] {};
  switch (command.requiredPage) {
    case RequiredPage::any:
      runGuarded(action);
      return;
    case RequiredPage::settings: {
      QWidget* context = KestrunAppNavigator::current();
      if (const auto& open = navigationRegistry().openers.showSettingsNavigation; context && open)
        runGuarded([&] { open(context); });
      callAfter(milliseconds(100), nullptr, action);
      return;
    }
    case RequiredPage::home:
    case RequiredPage::integrations: {
      const int target = command.requiredPage == RequiredPage::home ? MainPage::home : MainPage::integrations;
      auto navigation = ServiceContainer::instance().tryFind<MainNavigationController>();
      if (navigation && navigation->selectedIndex() != target) {
        navigation->handleScreenChanged(target);
        callAfter(milliseconds(100), nullptr, action);
      } else {
        runGuarded(action);
      }
      return;
    }
  }
}

bool CommandDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int count = static_cast<int>(entries().size());
    switch (key->key()) {
      case Qt::Key_Down:
        if (count > 0) setSelectedIndex(selected_ + 1 >= count ? 0 : selected_ + 1);
        return true;
      case Qt::Key_Up:
        if (count > 0) setSelectedIndex(selected_ - 1 < 0 ? count - 1 : selected_ - 1);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        executeSelectedCommand();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void showCommandDialog(QWidget* context, std::optional<std::vector<Command>> extraCommands) {
  if (gPaletteOpen) return;
  gPaletteOpen = true;
  auto fail = [](std::exception_ptr error) {
    gPaletteOpen = false;
    getLogger().error("Failed to open command dialog", exceptionMessage(error));
  };
  std::vector<Command> global;
  try {
    global = GlobalCommandService::to()->getGlobalCommands(context);
  } catch (...) {
    fail(std::current_exception());
    return;
  }
  QPointer<QWidget> ctx(context);
  whenFinished(
      qApp, filterCommandsForInactiveIntegrations(std::move(global)),
      [ctx, extra = std::move(extraCommands), fail](std::vector<Command> filtered) {
        if (!ctx) {
          gPaletteOpen = false;
          return;
        }
        try {
          std::vector<Command> entries;
          std::set<std::string> seen;
          appendUniqueCommands(entries, seen, filtered);
          if (extra) appendUniqueCommands(entries, seen, *extra);
          appendUniqueCommands(entries, seen, {refreshIntegrationsCommand()});
          QFuture<std::optional<int>> closed;
          if (isAppMobileSize(ctx)) {
            KestrunPageSheetOptions options;
            options.initialHeightRatio = 0.65;
            options.minHeightRatio = 0.4;
            options.maxHeightRatio = 0.9;
            options.showCloseButton = false;
            options.showHandle = false;
            options.barrierColor = QColor(0, 0, 0, 128);
            closed = KestrunDialog::showPageSheetIndexed(
                ctx, [entries](KestrunDialog::Closer close) -> QWidget* {
                  return new CommandDialog(entries, true, [close] { close(std::nullopt); });
                },
                options);
          } else {
            auto* overlay = new ModalOverlay(ctx, QColor(0, 0, 0, 102), true);
            QPointer<ModalOverlay> guard(overlay);
            auto* palette = new CommandDialog(entries, false, [guard] {
              if (guard) guard->finish(std::nullopt);
            });
            const QWidget* window = overlay->parentWidget();
            const double height = window ? window->height() : 800;
            overlay->setPanel(palette, ModalOverlay::Placement::center, 640, std::min(height * 0.6, height - 240));
            closed = overlay->future();
            palette->setFocus();
            palette->searchField()->setFocus();
          }
          closed.then(qApp, [](std::optional<int>) { gPaletteOpen = false; });
        } catch (...) {
          fail(std::current_exception());
        }
      },
      fail);
}

}  // namespace kestrun
