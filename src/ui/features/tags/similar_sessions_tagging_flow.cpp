#include "ui/features/tags/similar_sessions_tagging_flow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/common/crumb_trail_location.h"
#include "core/common/uuid.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/kernel/clock.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/color_utils.h"
#include "core/ui_rules/text_rules.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/common/tap_target.h"
#include "ui/kestrun_ui_library/crumb_trail_map/crumb_trail_map.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/info_box/kestrun_info_boxes.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

void emptyLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    if (QLayout* inner = item->layout()) emptyLayout(inner);
    delete item;
  }
}

QColor withAlpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

std::vector<CrumbTrailLocation> crumbTrail(const TrainingSession& session) {
  std::vector<CrumbTrailLocation> out;
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps)
      for (const auto& [time, point] : lap.positionSamples) out.push_back({point.latitude, point.longitude, time});
  return out;
}

QColor toneColor(SimilarityTone tone) {
  switch (tone) {
    case SimilarityTone::green: return QColor(0xFF4CAF50);
    case SimilarityTone::orange: return QColor(0xFFFF9800);
    case SimilarityTone::primary: break;
  }
  return QColor::fromRgba(appTheme().scheme.primary);
}

// The pill with the similarity percent.
class SimilarityBadge : public QWidget {
 public:
  explicit SimilarityBadge(int percent, QWidget* parent = nullptr)
      : QWidget(parent), text_(QString::number(percent) + QStringLiteral("%")), tone_(similarityTone(percent)) {
    setObjectName(QStringLiteral("similarityBadge"));
    setToolTip(text_);
  }
  QSize sizeHint() const override {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text_) + 16, fm.height() + 6};
  }
  QString text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = toneColor(tone_);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c, 0.15));
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    QFont f = appTheme().text.labelSmall.font();
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
  SimilarityTone tone_;
};

// A chosen tag: its name on its colour at 15 %, bordered in the colour, with a remove button.
QWidget* tagChip(const TagModel& tag, std::function<void()> onRemove) {
  const QColor color = QColor::fromRgba(parseColor(tag.color).value_or(0xFF9E9E9E));
  auto* chip = new SurfaceFrame();
  chip->setObjectName(QStringLiteral("similarTagChip"));
  SurfaceStyle s;
  s.fill = withAlpha(color, 0.15);
  s.border = color;
  s.borderWidth = 1;
  s.radius = 14;
  chip->setSurfaceStyle(s);
  auto* l = new QHBoxLayout(chip);
  l->setContentsMargins(10, 2, 4, 2);
  l->setSpacing(4);
  l->addWidget(new ThemedLabel(qs(tag.customName.value_or(tag.tagTypeCode)), [] { return appTheme().text.labelMedium; }));
  KestrunIconButton::Options o;
  o.size = 12;
  o.tooltip = QStringLiteral("Remove");
  l->addWidget(new KestrunIconButton(glyph::close, std::move(onRemove), o));
  return chip;
}

// The 80 x 60 preview of a session's route.
QWidget* compactMap(const std::vector<CrumbTrailLocation>& trail) {
  auto* box = new SurfaceFrame();
  box->setObjectName(QStringLiteral("compactRouteMap"));
  box->setFixedSize(80, 60);
  box->setStyleResolver([] {
    const AppTheme& t = appTheme();
    SurfaceStyle s;
    s.fill = withAlpha(QColor::fromRgba(t.scheme.surfaceContainerHighest), 0.3);
    s.border = QColor::fromRgba(t.dividerColor);
    s.borderWidth = 1;
    s.radius = 6;
    return s;
  });
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(new CrumbTrailMap(trail, QColor::fromRgba(appTheme().scheme.primary), 1.5));
  return box;
}

}  // namespace

SimilarSessionsDialogContent::SimilarSessionsDialogContent(std::vector<TrainingSessionWithTags> sessions,
                                                           std::map<std::string, double> scores,
                                                           std::vector<TagModel> initialTags, bool pageSheet,
                                                           std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      sessions_(std::move(sessions)),
      scores_(std::move(scores)),
      initialTags_(std::move(initialTags)),
      pageSheet_(pageSheet),
      onClose_(std::move(onClose)),
      texts_(SimilarSessionsTexts::forLanguage(isFinnish(parent))) {
  setObjectName(QStringLiteral("similarSessionsContent"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(10);
  auto* selector = new QWidget();
  selectorBox_ = new QVBoxLayout(selector);
  selectorBox_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(selector);
  column->addWidget(kestrunDivider());
  auto* list = new QWidget();
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(6);
  if (pageSheet_) {
    column->addWidget(list, 1);
  } else {
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
  }
  column->addWidget(kestrunDivider());
  auto* footer = new QHBoxLayout();
  footer_ = new ThemedLabel({}, [] {
    auto s = appTheme().text.bodySmall;
    QColor c = QColor::fromRgba(s.color);
    c.setAlphaF(0.7f);
    return s.withColor(c.rgba());
  });
  footer_->setObjectName(QStringLiteral("similarSessionsFooter"));
  footer->addWidget(footer_, 1);
  if (!pageSheet_) {
    footer->addWidget(new KestrunTextButton(qs(texts_.cancel), [this] {
      if (auto close = onClose_) close();
    }));
    spinner_ = new KestrunSpinner(KestrunSpinnerSize::small);
    spinner_->hide();
    footer->addWidget(spinner_);
    assignButton_ = new KestrunButton(qs(texts_.assignTags), [this] { assignTagsToSelectedSessions(); });
    assignButton_->setObjectName(QStringLiteral("assignSimilarTags"));
    footer->addWidget(assignButton_);
  }
  column->addLayout(footer);
  rebuildSelector();
  rebuildRows();
  refreshFooter();

  // The catalogue, read once when the content first shows.
  auto repository = ServiceContainer::instance().tryFind<AbstractTagRepository>();
  if (!repository) {
    catalogueLoaded_ = true;
    rebuildSelector();
    return;
  }
  runOffUiThread([repository] { return repository->getAbstractTags(); })
      .then(this, [this](QFuture<std::vector<AbstractTag>> done) {
        try {
          for (const auto& row : futureResult(done)) catalogue_.push_back(abstractTagModelFromEntity(row));
          tags_.insert(tags_.end(), initialTags_.begin(), initialTags_.end());
        } catch (const std::exception& e) {
          LogManager::logger().error("Error loading abstract tags", std::string(e.what()));
          catalogue_.clear();
        }
        catalogueLoaded_ = true;
        rebuildSelector();
        refreshFooter();
        emit catalogueLoaded();
      });
}

void SimilarSessionsDialogContent::rebuildSelector() {
  emptyLayout(selectorBox_);
  const auto offered = selectableCatalogueEntries(catalogue_, tags_);
  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  QStringList labels;
  for (const auto& entry : offered) labels << qs(entry.customName.value_or(entry.tagTypeCode));
  KestrunDropdownButton::Options o;
  o.hint = qs(texts_.selectTags);
  o.width = 200;
  auto* dropdown = new KestrunDropdownButton(labels, -1, std::nullopt,
                                             [this, offered](int i) {
                                               if (i < 0 || static_cast<size_t>(i) >= offered.size()) return;
                                               const AbstractTagModel entry = offered[static_cast<size_t>(i)];
                                               QMetaObject::invokeMethod(this, [this, entry] { addCatalogueEntry(entry); },
                                                                         Qt::QueuedConnection);
                                             },
                                             o);
  dropdown->setObjectName(QStringLiteral("similarTagSelector"));
  row->addWidget(dropdown, 0, Qt::AlignTop);
  auto* chips = new QWidget();
  auto* flow = new FlowLayout(chips, 0, 6, 6);
  for (const auto& tag : tags_)
    flow->addWidget(tagChip(tag, [this, tag] {
      QMetaObject::invokeMethod(this, [this, tag] { removeTag(tag); }, Qt::QueuedConnection);
    }));
  row->addWidget(chips, 1);
  selectorBox_->addLayout(row);
  if (offered.empty()) {
    const std::string& hint = !catalogueLoaded_ ? texts_.loadingTags : catalogue_.empty() ? texts_.noTags : texts_.allSelected;
    auto* label = new ThemedLabel(qs(hint), [] {
      auto s = appTheme().text.bodySmall;
      return s.withColor(appTheme().scheme.onSurfaceVariant);
    });
    label->setObjectName(QStringLiteral("similarTagHint"));
    selectorBox_->addWidget(label);
  }
}

void SimilarSessionsDialogContent::rebuildRows() {
  emptyLayout(rows_);
  if (sessions_.empty()) {
    KestrunEmptyStateOptions o;
    o.iconWidget = new KestrunIconSvg(KestrunSvgVariant::bike);
    o.iconWidget->setFixedSize(72, 72);
    o.title = qs(texts_.empty);
    rows_->addWidget(new KestrunEmptyState(o));
    return;
  }
  for (const auto& item : sessions_) {
    const TrainingSession& s = item.trainingSession;
    const bool selected = std::any_of(selected_.begin(), selected_.end(),
                                      [&](const TrainingSessionWithTags& x) { return x.trainingSession.id == s.id; });
    const auto it = scores_.find(s.id);
    const int percent = similarityPercent(it == scores_.end() ? 0 : it->second);
    auto* inner = new QWidget();
    auto* l = new QHBoxLayout(inner);
    l->setContentsMargins(8, 6, 10, 6);
    l->setSpacing(12);
    l->addWidget(new KestrunCheckbox(selected, [this, item](bool on) {
      QMetaObject::invokeMethod(this, [this, item, on] { setSessionSelected(item, on); }, Qt::QueuedConnection);
    }));
    const auto trail = crumbTrail(s);
    if (!trail.empty()) l->addWidget(compactMap(trail));
    auto* info = new QVBoxLayout();
    info->setSpacing(2);
    info->addWidget(new ThemedLabel(qs(similarSessionTitle(s, texts_)), [] { return appTheme().text.titleSmall; }));
    const DateTime local = s.startTime.toLocal();
    const QString when = QDateTime(QDate(local.year(), local.month(), local.day()), QTime(local.hour(), local.minute()))
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    info->addWidget(new ThemedLabel(when, [] {
      auto st = appTheme().text.bodySmall;
      QColor c = QColor::fromRgba(st.color);
      c.setAlphaF(0.7f);
      return st.withColor(c.rgba());
    }));
    info->addWidget(new ThemedLabel(qs(similarSessionMetricsLine(s)), [] {
      auto st = appTheme().text.bodySmall.withSize(12);
      QColor c = QColor::fromRgba(st.color);
      c.setAlphaF(0.6f);
      return st.withColor(c.rgba());
    }));
    l->addLayout(info, 1);
    l->addWidget(new SimilarityBadge(percent), 0, Qt::AlignVCenter);
    KestrunCardOptions co;
    co.highlighted = selected;
    co.hoverable = true;
    auto* card = new KestrunCard(inner, co);
    auto* tap = new TapTarget([this, item] {
      QMetaObject::invokeMethod(this, [this, item] { toggleSession(item); }, Qt::QueuedConnection);
    });
    tap->setObjectName(QStringLiteral("similarSessionRow"));
    tap->setProperty("sessionId", qs(s.id));
    tap->setProperty("selected", selected);
    auto* tl = new QVBoxLayout(tap);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(card);
    rows_->addWidget(tap);
  }
  rows_->addStretch(1);
}

void SimilarSessionsDialogContent::refreshFooter() {
  footer_->setText(footerText());
  if (assignButton_) {
    assignButton_->setEnabledFlag(canAssign());
    assignButton_->setVisible(!assigning_);
  }
  if (spinner_) spinner_->setVisible(assigning_);
}

QString SimilarSessionsDialogContent::footerText() const { return qs(texts_.footer(tags_.size(), selected_.size())); }

bool SimilarSessionsDialogContent::canAssign() const { return !selected_.empty() && !tags_.empty() && !assigning_; }

void SimilarSessionsDialogContent::setSessionSelected(const TrainingSessionWithTags& session, bool selected) {
  const auto it = std::find_if(selected_.begin(), selected_.end(), [&](const TrainingSessionWithTags& x) {
    return x.trainingSession.id == session.trainingSession.id;
  });
  if (selected && it == selected_.end()) selected_.push_back(session);
  if (!selected && it != selected_.end()) selected_.erase(it);
  rebuildRows();
  refreshFooter();
}

void SimilarSessionsDialogContent::toggleSession(const TrainingSessionWithTags& session) {
  const bool isSelected = std::any_of(selected_.begin(), selected_.end(), [&](const TrainingSessionWithTags& x) {
    return x.trainingSession.id == session.trainingSession.id;
  });
  setSessionSelected(session, !isSelected);
}

void SimilarSessionsDialogContent::addCatalogueEntry(const AbstractTagModel& entry) {
  auto uuids = ServiceContainer::instance().tryFind<UuidGenerator>();
  const std::string id = uuids ? uuids->v4() : generateRandomUuid();
  tags_.push_back(tagModelForCatalogueEntry(entry, id, clock().now()));
  rebuildSelector();
  refreshFooter();
}

void SimilarSessionsDialogContent::removeTag(const TagModel& tag) {
  const auto it = std::find(tags_.begin(), tags_.end(), tag);
  if (it != tags_.end()) tags_.erase(it);
  rebuildSelector();
  refreshFooter();
}

void SimilarSessionsDialogContent::assignTagsToSelectedSessions() {
  if (selected_.empty() || tags_.empty() || assigning_) return;
  auto& c = ServiceContainer::instance();
  auto assign = c.tryFind<AssignTagToSessionUseCase>();
  auto uuids = c.tryFind<UuidGenerator>();
  if (!uuids) uuids = std::make_shared<UuidGenerator>();
  if (!assign) return;
  assigning_ = true;
  refreshFooter();
  std::vector<TrainingSession> sessions;
  for (const auto& s : selected_) sessions.push_back(s.trainingSession);
  runOffUiThread([assign, uuids, sessions, tags = tags_] { return assignTagsToSessions(*assign, *uuids, sessions, tags); })
      .then(this, [this](QFuture<BulkTagOutcome> done) {
        assigning_ = false;
        refreshFooter();
        BulkTagOutcome outcome;
        try {
          outcome = futureResult(done);
        } catch (const std::exception& e) {
          LogManager::logger().error(std::string("Error assigning tags: ") + e.what(), std::string(e.what()));
          showKestrunErrorSnackbar(this, qs(formatKestrunSnackbarMessage(texts_.error, texts_.assignFailedPrefix + e.what())));
          return;
        }
        const QString message = qs(texts_.assignedMessage(outcome.stored, outcome.failed));
        if (outcome.failed == 0)
          showKestrunSuccessSnackbar(this, qs(formatKestrunSnackbarMessage(texts_.success, message.toStdString())));
        else
          showKestrunErrorSnackbar(this, qs(formatKestrunSnackbarMessage(texts_.error, message.toStdString())));
        emit assignmentFinished(outcome.stored, outcome.failed);
        // Nothing stored: the view stays open with its selections.
        if (outcome.stored > 0)
          if (auto close = onClose_) close();
      });
}

SimilarSessionsQueryBody::SimilarSessionsQueryBody(std::string sessionId, std::vector<TagModel> initialTags,
                                                   bool pageSheet, std::function<void()> onClose,
                                                   SimilarSessionsSearch search, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("similarSessionsBody"));
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  const auto texts = SimilarSessionsTexts::forLanguage(isFinnish(parent));
  auto* loading = new QWidget();
  auto* ll = new QVBoxLayout(loading);
  ll->addStretch(1);
  ll->addWidget(new KestrunIconSvgAnimated(KestrunSvgVariant::bike, 72), 0, Qt::AlignHCenter);
  auto* text = new ThemedLabel(qs(texts.loading), [] { return appTheme().text.bodyMedium; });
  text->setObjectName(QStringLiteral("similarSessionsLoading"));
  ll->addWidget(text, 0, Qt::AlignHCenter);
  ll->addStretch(1);
  box_->addWidget(loading);
  if (!search) search = [](const std::string& id) { return fetchSimilarSessionsForTagging(id); };
  runOffUiThread([search, sessionId] { return search(sessionId); })
      .then(this, [this, sessionId, initialTags, pageSheet, onClose, texts](QFuture<SimilarSessionsResult> done) {
        SimilarSessionsResult result;
        try {
          result = futureResult(done);
        } catch (const std::exception& e) {
          LogManager::logger().error("Error loading similar sessions for sessionId: " + sessionId, std::string(e.what()));
          showError(e.what());
          auto* cancel = new KestrunButton(qs(texts.cancel), [onClose] {
            if (onClose) onClose();
          });
          box_->insertWidget(box_->count() - 1, cancel, 0, Qt::AlignHCenter);
          return;
        } catch (...) {
          showError({});
          return;
        }
        emptyLayout(box_);
        content_ = new SimilarSessionsDialogContent(std::move(result.sessions), std::move(result.scores), initialTags,
                                                    pageSheet, onClose, this);
        box_->addWidget(content_);
        state_ = State::loaded;
        emit stateChanged();
      });
}

void SimilarSessionsQueryBody::showError(const std::string& message) {
  emptyLayout(box_);
  const auto texts = SimilarSessionsTexts::forLanguage(isFinnish(this));
  box_->addStretch(1);
  auto* icon = new ThemedLabel(QString(QChar(static_cast<ushort>(glyph::circleAlert))), [] {
    auto s = appTheme().text.titleLarge.withSize(36).withColor(appTheme().scheme.error);
    s.family = iconFontFamily();
    return s;
  });
  icon->setAlignment(Qt::AlignCenter);
  box_->addWidget(icon);
  auto* title = new ThemedLabel(qs(texts.errorTitle), [] { return appTheme().text.titleSmall.withColor(appTheme().scheme.error); });
  title->setAlignment(Qt::AlignCenter);
  box_->addWidget(title);
  auto* detail = new ThemedLabel(qs(message.empty() ? texts.unknownError : message), [] { return appTheme().text.bodySmall; });
  detail->setObjectName(QStringLiteral("similarSessionsError"));
  detail->setAlignment(Qt::AlignCenter);
  detail->setWordWrap(true);
  box_->addWidget(detail);
  box_->addStretch(1);
  state_ = State::error;
  emit stateChanged();
}

void showSimilarSessionsTaggingFlow(QWidget* context, std::vector<TagModel> initialTags, std::string sessionId,
                                    SimilarSessionsSearch search) {
  if (!context) return;
  const auto texts = SimilarSessionsTexts::forLanguage(isFinnish(context));
  if (isMobileSize(context)) {
    auto body = std::make_shared<QPointer<SimilarSessionsQueryBody>>();
    KestrunPageSheetOptions o;
    o.title = qs(texts.title);
    o.showCloseButton = false;
    o.trailing = KestrunDialog::pageSheetTrailingConfirm([body] {
      if (*body && (*body)->content()) (*body)->content()->assignTagsToSelectedSessions();
    });
    KestrunDialog::showPageSheet<bool>(
        context,
        [=](std::function<void(std::optional<bool>)> close) -> QWidget* {
          auto* view = new SimilarSessionsQueryBody(sessionId, initialTags, true, [close] { close(true); }, search);
          *body = view;
          return kestrunTabletWidthConstraint(view, 500);
        },
        o);
    return;
  }
  KestrunDialog::showBuilder<bool>(context, [=](std::function<void(std::optional<bool>)> close) -> QWidget* {
    auto* frame = new SurfaceFrame();
    frame->setObjectName(QStringLiteral("similarSessionsDialog"));
    frame->setFixedSize(550, 520);
    frame->setStyleResolver([] {
      const AppTheme& t = appTheme();
      SurfaceStyle s;
      s.fill = QColor::fromRgba(t.cardColor);
      s.border = QColor::fromRgba(t.dividerColor);
      s.borderWidth = 1;
      s.radius = 12;
      return s;
    });
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 0, 8, 8);
    header->addWidget(new ThemedLabel(qs(texts.title), [] { return appTheme().text.titleMedium; }), 1);
    header->addWidget(new KestrunIconButton(glyph::close, [close] { close(false); }));
    column->addLayout(header);
    column->addWidget(kestrunDivider());
    column->addWidget(new SimilarSessionsQueryBody(sessionId, initialTags, false, [close] { close(true); }, search), 1);
    return frame;
  });
}

}  // namespace kestrun
