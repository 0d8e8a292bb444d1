#include "ui/features/training/components/cards/training_session_cards.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/features/training/components/recent_training.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/value_formatters.h"
#include "ui/features/training/components/cards/training_session_details_opener.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/kestrun_widgets/recent_cards/recent_cards.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/data_display/labeled_data.h"
#include "ui/shared/utils/date_format_helper.h"

namespace kestrun {
namespace {

// "running" -> "Running", "TRAIL_RUNNING" -> "Trail_running".
QString sessionTypeTitle(const std::string& type) {
  QString t = QString::fromStdString(type).toLower();
  if (!t.isEmpty()) t[0] = t[0].toUpper();
  return t;
}

QWidget* centredArea(QWidget* content) {
  auto* area = new QWidget();
  area->setFixedHeight(100);
  auto* l = new QVBoxLayout(area);
  l->setContentsMargins(0, 0, 0, 0);
  l->addStretch(1);
  l->addWidget(content, 0, Qt::AlignHCenter);
  l->addStretch(1);
  return area;
}

TrainingCardWithFuture::Loader storeLoader() {
  auto db = ServiceContainer::instance().tryFind<KestrunDatabase>();
  return [db]() -> std::optional<TrainingCardData> {
    if (!db) throw StateError("The relational store is not registered");
    // The card shows summary values only: a week of sample series would be read for nothing.
    const TrainingSamplesLoader noSamples = [](const std::vector<std::string>&, const std::set<SampleColumn>&) {
      return SamplesMap{};
    };
    return loadRecentTrainingCardData(getTrainingSessionsForRange(*db, noSamples));
  };
}

}  // namespace

TrainingSessionCard::TrainingSessionCard(const TrainingSession& session, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("trainingSessionCard"));
  auto* content = new QWidget();
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto* header = new QHBoxLayout();
  header->setSpacing(8);
  header->addWidget(new GlyphLabel(glyph::activity, 18));
  header->addWidget(new KestrunText(DateFormatHelper::formatDate(this, session.startTime), [] { return appTheme().text.bodyMedium; }));
  auto* type = new KestrunText(sessionTypeTitle(session.type), [] { return appTheme().text.titleMedium; });
  type->setObjectName(QStringLiteral("sessionCardType"));
  header->addWidget(type, 1);
  col->addLayout(header);
  col->addWidget(kestrunDivider());
  auto* values = new QWidget();
  auto* flow = new FlowLayout(values, 0, 16, 8);
  flow->addWidget(new LabeledData(QStringLiteral("duration"), QString::fromStdString(prettyFormat(session.duration))));
  flow->addWidget(new LabeledData(QStringLiteral("hr avg"), QString::number(session.hrAverage)));
  flow->addWidget(new LabeledData(QStringLiteral("distance"), QString::fromStdString(plainText(Json(session.totalDistance)))));
  col->addWidget(values);
  KestrunCardOptions frame;
  frame.padding = 16;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new KestrunCard(content, frame));
}

TrainingCardWithFuture::TrainingCardWithFuture(QWidget* parent) : TrainingCardWithFuture(storeLoader(), parent) {}

TrainingCardWithFuture::TrainingCardWithFuture(Loader loader, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("trainingCardWithFuture"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  present(State::loading);
  start(std::move(loader));
}

void TrainingCardWithFuture::start(Loader loader) {
  using Result = std::optional<TrainingCardData>;
  QFuture<Result> future;
  if (auto pool = ServiceContainer::instance().tryFind<WorkerPool>(); pool && pool->isRunning())
    future = pool->run(loader);
  else
    future = QtConcurrent::run(loader);
  future.then(this, [this](QFuture<Result> done) {
    try {
      Result data = done.result();
      present(data ? State::loaded : State::empty, std::move(data));
    } catch (const std::exception& e) {
      // Shown as the card's failure face; nothing is retried.
      LogManager::logger().debug("Recent training load failed", std::string(e.what()));
      present(State::failed);
    } catch (...) {
      present(State::failed);
    }
    emit settled();
  });
}

void TrainingCardWithFuture::present(State state, std::optional<TrainingCardData> data) {
  state_ = state;
  if (body_) body_->deleteLater();
  card_ = nullptr;
  switch (state) {
    case State::loading: body_ = centredArea(new KestrunSpinner(KestrunSpinnerSize::medium)); break;
    case State::failed: {
      auto* box = new QWidget();
      auto* col = new QVBoxLayout(box);
      col->setContentsMargins(0, 0, 0, 0);
      col->setSpacing(4);
      const auto errorColor = [] { return argb(appTheme().scheme.error); };
      col->addWidget(new GlyphLabel(glyph::circleAlert, 24, errorColor()), 0, Qt::AlignHCenter);
      col->addWidget(new KestrunText(QStringLiteral("Failed to load training data"),
                                     [] { return appTheme().text.bodyMedium.withColor(appTheme().scheme.error); }));
      body_ = centredArea(box);
      break;
    }
    case State::empty:
      body_ = centredArea(new KestrunText(QStringLiteral("No training sessions for past week"), [] { return appTheme().text.bodyMedium; }));
      break;
    case State::loaded:
      card_ = new TrainingCardWidget({*data}, 1, [this](const TrainingCardData& card) {
        openTrainingSessionDetailsById(card.id, this);
      });
      body_ = card_;
      break;
  }
  body_->setObjectName(QStringLiteral("trainingCardFace"));
  layout()->addWidget(body_);
}

}  // namespace kestrun
