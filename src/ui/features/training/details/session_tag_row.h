#pragma once
// The tags of one session beside its title: live chips with a remove control, then the field that adds a
// tag by name. The chips follow the store, not the actions.
#include <QWidget>
#include <memory>
#include <vector>

#include "core/features/tags/tag_model.h"
#include "core/features/training/model/training_session.h"

namespace kestrun {

class LiveQuery;

class SessionTagRow : public QWidget {
  Q_OBJECT
 public:
  explicit SessionTagRow(const TrainingSession& session, QWidget* parent = nullptr);
  ~SessionTagRow() override;

  const std::vector<TagModel>& tags() const { return tags_; }
  // The field's submit: an empty name does nothing; a failed catalogue save stops the add.
  void addTagToSession(const QString& name);

 signals:
  void tagsChanged();
  void tagAddFinished(bool ok);

 private:
  void showTags(std::vector<TagModel> tags);

  TrainingSession session_;
  std::vector<TagModel> tags_;
  std::unique_ptr<LiveQuery> watch_;
  QWidget* chips_;
  QWidget* input_;
};

}  // namespace kestrun
