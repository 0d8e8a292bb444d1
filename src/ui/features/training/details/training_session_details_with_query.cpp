#include "ui/features/training/details/training_session_details_with_query.h"

#include <QFuture>
#include <QVBoxLayout>

#include "core/data/database/kestrun_database.h"
#include "core/features/training/sessions/training_session_queries.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/features/training/details/training_session_details.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

TrainingSessionDetailsWithQuery::TrainingSessionDetailsWithQuery(std::string id, Loader loader, QWidget* parent)
    : QWidget(parent), id_(std::move(id)), loader_(std::move(loader)) {
  setObjectName(QStringLiteral("trainingSessionDetailsWithQuery"));
  if (!loader_)
    loader_ = [](const std::string& id) { return getTrainingSessionById(*locate<KestrunDatabase>(), id); };
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  load();
}

void TrainingSessionDetailsWithQuery::retry() { load(); }

void TrainingSessionDetailsWithQuery::load() {
  present(State::loading);
  const int load = ++load_;
  runOffUiThread([loader = loader_, id = id_] { return loader(id); })
      .then(this, [this, load](QFuture<std::optional<TrainingSession>> done) {
        if (load != load_) return;
        try {
          auto session = futureResult(done);
          present(session ? State::loaded : State::notFound, std::move(session));
        } catch (const std::exception& e) {
          error_ = QString::fromStdString(e.what());
          present(State::failed);
        } catch (...) {
          error_ = QStringLiteral("Unknown error");
          present(State::failed);
        }
        emit settled();
      });
}

void TrainingSessionDetailsWithQuery::present(State state, std::optional<TrainingSession> session) {
  state_ = state;
  if (body_) body_->deleteLater();
  page_ = nullptr;
  const auto centred = [](std::initializer_list<QWidget*> parts, std::initializer_list<int> gaps) {
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->addStretch(1);
    auto gap = gaps.begin();
    for (QWidget* part : parts) {
      col->addWidget(part, 0, Qt::AlignHCenter);
      if (gap != gaps.end()) col->addSpacing(*gap++);
    }
    col->addStretch(1);
    return box;
  };
  const auto title = [](const QString& text) {
    return new KestrunText(text, [] { return appTheme().text.titleMedium; }, {.alignment = Qt::AlignCenter});
  };
  const auto sentence = [](const QString& text) {
    return new KestrunText(text, [] { return appTheme().text.bodyMedium; }, {.maxLines = 4, .alignment = Qt::AlignCenter});
  };
  switch (state) {
    case State::loading: body_ = centred({new KestrunBikeMotion(120)}, {}); break;
    case State::failed:
      body_ = centred({new GlyphLabel(glyph::circleAlert, 48, argb(appTheme().scheme.error)),
                       title(QStringLiteral("Error loading training session")), sentence(error_),
                       new KestrunButton(QStringLiteral("Retry"), [this] { retry(); })},
                      {16, 8, 16});
      break;
    case State::notFound: {
      QColor muted = argb(appTheme().scheme.onSurface);
      muted.setAlphaF(0.6);
      body_ = centred({new GlyphLabel(glyph::search, 48, muted), title(QStringLiteral("Training session not found")),
                       sentence(QStringLiteral("The requested training session (ID: ") + QString::fromStdString(id_) +
                                QStringLiteral(") could not be found."))},
                      {16, 8});
      break;
    }
    case State::loaded:
      page_ = new TrainingSessionDetails(*session, false);
      page_->setObjectName(QStringLiteral("with_query_") + QString::fromStdString(session->id));
      body_ = page_;
      break;
  }
  layout()->addWidget(body_);
}

}  // namespace kestrun
