#include "core/features/training/notifiers/linked_session_notifier.h"

#include <QtConcurrent/QtConcurrentRun>
#include <iostream>

#include "core/features/training/session_details/session_page_sources.h"
#include "core/kernel/service_container.h"

namespace kestrun {
namespace {

// How the lookups ended: with a repository missing the listeners hear once more before the end.
enum class LinkedLookupEnd { done, missingRepository };

LinkedLookupEnd lookUpLinkedSession(const std::string& sessionId) {
  try {
    auto& c = ServiceContainer::instance();
    auto links = c.tryFind<AbstractSessionLinkRepository>();
    if (!links) return LinkedLookupEnd::missingRepository;
    const auto found = links->getLinksForTrainingSession(sessionId);
    if (found.empty()) return LinkedLookupEnd::done;
    const std::string plannedId = found.front().plannedSessionId;
    auto plans = c.tryFind<AbstractPlannedTrainingSessionRepository>();
    if (!plans) return LinkedLookupEnd::missingRepository;
    std::optional<PlannedTrainingSession> planned;
    for (const auto& p : plans->getPlannedSessions())
      if (p.id == plannedId) {
        planned = p;
        break;
      }
    if (!planned) return LinkedLookupEnd::done;
    if (auto templates = c.tryFind<AbstractTrainingSessionTemplateRepository>()) {
      for (const auto& t : templates->getTemplates())
        if (planned->templateId && t.id == *planned->templateId) break;
    }
  } catch (const std::exception& e) {
    std::cerr << "LinkedSessionNotifier: Failed to load linked session: " << e.what() << '\n';
  }
  return LinkedLookupEnd::done;
}

}  // namespace

LinkedSessionNotifier::LinkedSessionNotifier(std::string trainingSessionId, QObject* parent)
    : QObject(parent), trainingSessionId_(std::move(trainingSessionId)) {}

QFuture<void> LinkedSessionNotifier::loadLinkedSession() {
  if (inFlight_) return *inFlight_;
  emit changed();
  QFuture<void> load = QtConcurrent::run([id = trainingSessionId_] { return lookUpLinkedSession(id); })
                           .then(this, [this](LinkedLookupEnd end) {
                             inFlight_.reset();
                             if (end == LinkedLookupEnd::missingRepository) emit changed();
                             emit changed();
                           });
  inFlight_ = load;
  return load;
}

}  // namespace kestrun
