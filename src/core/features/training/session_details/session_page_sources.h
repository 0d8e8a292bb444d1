#pragma once
// What the page of one session reads from subsystems that are not part of it: the planned-session links
// and templates of the planning calendar, and the saved route a session was matched to. Each is looked up
// in the service container; when none is registered the page shows nothing for it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/planning_tables.h"
#include "core/features/planning/templates/abstract_training_session_template_repository.h"
#include "core/kernel/date_time.h"

namespace kestrun {

struct SessionLink {
  std::string id;
  std::string plannedSessionId;
  std::string trainingSessionId;
  SessionLinkType linkType = SessionLinkType::manual;
};

struct PlannedTrainingSession {
  std::string id;
  std::optional<std::string> templateId;
  DateTime scheduledDate;
  std::optional<std::string> notes{};
};

class AbstractSessionLinkRepository {
 public:
  virtual ~AbstractSessionLinkRepository() = default;
  virtual std::vector<SessionLink> getLinksForTrainingSession(const std::string& trainingSessionId) = 0;
  // False when the link could not be removed.
  virtual bool deleteSessionLink(const std::string& id) = 0;
};

class AbstractPlannedTrainingSessionRepository {
 public:
  virtual ~AbstractPlannedTrainingSessionRepository() = default;
  virtual std::vector<PlannedTrainingSession> getPlannedSessions() = 0;
};

// The saved route a session was matched to, its sections in order and the session's fastest effort on each.
struct SectionEffortInfo {
  std::optional<double> durationSeconds;
  std::optional<double> paceSecondsPerKm;
  std::optional<int64_t> averageHeartRate;
  std::optional<DateTime> start, end;
};
struct RouteSectionInfo {
  std::string id;
  std::string name;
};
struct MatchedRouteInfo {
  std::string routeId;
  std::string routeName;
  std::vector<RouteSectionInfo> sections;
  std::map<std::string, SectionEffortInfo> efforts;  // by section id
};

class SessionRouteMatchSource {
 public:
  virtual ~SessionRouteMatchSource() = default;
  // None when the session matches no saved route (or its route is gone).
  virtual std::optional<MatchedRouteInfo> matchedRouteForSession(const std::string& sessionId) = 0;
};

// Section texts: "75:03" and "5:00/km"; "-" when missing or not above zero.
std::string formatSectionDuration(const std::optional<double>& seconds);
std::string formatSectionPace(const std::optional<double>& secondsPerKm);
// Six section colours (ARGB) by the section's position.
uint32_t sectionColor(size_t position);

}  // namespace kestrun
