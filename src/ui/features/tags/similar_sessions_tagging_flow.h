#pragma once
// Tagging the sessions most like one session in one go: the search's loading and error states, then the
// candidates (score badge, small route preview) to pick from, a tag selector and the assignment of every
// chosen tag to every chosen session. A dialog on desktop, a page sheet on phone-sized windows.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/features/tags/similar_sessions_tagging.h"
#include "core/features/training/session_tools/similar_sessions.h"

class QVBoxLayout;

namespace kestrun {

class KestrunButton;
class ThemedLabel;

// The content once the search has answered.
class SimilarSessionsDialogContent : public QWidget {
  Q_OBJECT
 public:
  SimilarSessionsDialogContent(std::vector<TrainingSessionWithTags> sessions, std::map<std::string, double> scores,
                               std::vector<TagModel> initialTags, bool pageSheet, std::function<void()> onClose,
                               QWidget* parent = nullptr);

  bool isCatalogueLoaded() const { return catalogueLoaded_; }
  bool isAssigning() const { return assigning_; }
  const std::vector<TagModel>& selectedTags() const { return tags_; }
  const std::vector<TrainingSessionWithTags>& selectedSessions() const { return selected_; }
  const std::vector<AbstractTagModel>& catalogue() const { return catalogue_; }
  void toggleSession(const TrainingSessionWithTags& session);
  void setSessionSelected(const TrainingSessionWithTags& session, bool selected);
  void addCatalogueEntry(const AbstractTagModel& entry);
  void removeTag(const TagModel& tag);
  QString footerText() const;
  bool canAssign() const;
  // Every chosen tag on every chosen session; reports in a snackbar and closes when something was stored.
  void assignTagsToSelectedSessions();

 signals:
  void catalogueLoaded();
  void assignmentFinished(size_t stored, size_t failed);

 private:
  void rebuildSelector();
  void rebuildRows();
  void refreshFooter();

  std::vector<TrainingSessionWithTags> sessions_;
  std::map<std::string, double> scores_;
  std::vector<TagModel> initialTags_;
  bool pageSheet_;
  std::function<void()> onClose_;
  SimilarSessionsTexts texts_;
  std::vector<TrainingSessionWithTags> selected_;
  std::vector<TagModel> tags_;
  std::vector<AbstractTagModel> catalogue_;
  bool catalogueLoaded_ = false;
  bool assigning_ = false;
  QVBoxLayout* selectorBox_;
  QVBoxLayout* rows_;
  ThemedLabel* footer_;
  KestrunButton* assignButton_ = nullptr;
  QWidget* spinner_ = nullptr;
};

using SimilarSessionsSearch = std::function<SimilarSessionsResult(const std::string& sessionId)>;

// Runs the search off the UI thread and shows its states, then the content.
class SimilarSessionsQueryBody : public QWidget {
  Q_OBJECT
 public:
  enum class State { loading, error, loaded };
  SimilarSessionsQueryBody(std::string sessionId, std::vector<TagModel> initialTags, bool pageSheet,
                           std::function<void()> onClose, SimilarSessionsSearch search = {}, QWidget* parent = nullptr);
  State state() const { return state_; }
  SimilarSessionsDialogContent* content() const { return content_; }

 signals:
  void stateChanged();

 private:
  void showContent(SimilarSessionsResult result);
  void showError(const std::string& message);

  State state_ = State::loading;
  QVBoxLayout* box_;
  QPointer<SimilarSessionsDialogContent> content_;
};

// The search defaults to the stored sessions (fetchSimilarSessionsForTagging).
void showSimilarSessionsTaggingFlow(QWidget* context, std::vector<TagModel> initialTags, std::string sessionId,
                                    SimilarSessionsSearch search = {});

}  // namespace kestrun
