#include "core/features/tags/similar_sessions_tagging.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/common/uuid.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {

SimilarSessionsTexts SimilarSessionsTexts::forLanguage(bool finnish) {
  SimilarSessionsTexts t;
  t.finnish = finnish;
  if (finnish) {
    t.title = "Merkitse samankaltaiset harjoitukset";
    t.loading = "Etsitään samankaltaisia harjoituksia…";
    t.errorTitle = "Virhe harjoitusten latauksessa";
    t.cancel = "Peruuta";
    t.empty = "Samankaltaisia harjoituksia ei löytynyt";
    t.selectTags = "Valitse tunnisteet";
    t.loadingTags = "Ladataan tunnisteita…";
    t.noTags = "Ei tunnisteita. Luo ensin tunniste.";
    t.allSelected = "Kaikki saatavilla olevat tunnisteet on jo valittu.";
    t.selectTagsAndSessions = "Valitse tunnisteet ja harjoitukset";
    t.assignTags = "Määritä tunnisteet";
    t.unknownSession = "Tuntematon harjoitus";
    t.success = "Onnistui";
    t.error = "Virhe";
    t.assignFailedPrefix = "Tunnisteiden määritys epäonnistui: ";
  } else {
    t.title = "Tag similar sessions";
    t.loading = "Finding similar sessions…";
    t.errorTitle = "Error loading sessions";
    t.cancel = "Cancel";
    t.empty = "No similar sessions found";
    t.selectTags = "Select tags";
    t.loadingTags = "Loading tags…";
    t.noTags = "No tags available. Create a tag first.";
    t.allSelected = "All available tags are already selected.";
    t.selectTagsAndSessions = "Select tags and sessions";
    t.assignTags = "Assign tags";
    t.unknownSession = "Unknown session";
    t.success = "Success";
    t.error = "Error";
    t.assignFailedPrefix = "Failed to assign tags: ";
  }
  t.unknownError = "Unknown error";
  return t;
}

std::string SimilarSessionsTexts::tagCount(size_t n) const {
  if (n == 1) return finnish ? "1 tunniste" : "1 tag";
  return std::to_string(n) + (finnish ? " tunnistetta" : " tags");
}

std::string SimilarSessionsTexts::sessionCount(size_t n) const {
  if (n == 1) return finnish ? "1 harjoitus" : "1 session";
  return std::to_string(n) + (finnish ? " harjoitusta" : " sessions");
}

std::string SimilarSessionsTexts::footer(size_t tags, size_t sessions) const {
  if (tags == 0) return selectTagsAndSessions;
  return finnish ? "Määritä " + tagCount(tags) + " kohteeseen " + sessionCount(sessions)
                 : "Assign " + tagCount(tags) + " to " + sessionCount(sessions);
}

std::string SimilarSessionsTexts::assignedMessage(size_t stored, size_t failed) const {
  std::string text;
  if (finnish)
    text = stored == 1 ? "1 tunniste määritettiin valituille harjoituksille."
                       : std::to_string(stored) + " tunnistetta määritettiin valituille harjoituksille.";
  else
    text = stored == 1 ? "1 tag assigned to selected sessions."
                       : std::to_string(stored) + " tags assigned to selected sessions.";
  if (failed > 0)
    text += finnish ? " " + std::to_string(failed) + " epäonnistui." : " " + std::to_string(failed) + " failed.";
  return text;
}

TagModel tagModelForCatalogueEntry(const AbstractTagModel& entry, const std::string& id, const DateTime& now) {
  TagModel t;
  t.integration = entry.integration;
  t.id = id;
  t.tagTypeCode = entry.tagTypeCode;
  t.startTime = t.endTime = now;
  t.startDay = t.endDay = now.toLocal().startOfDay();
  t.customName = entry.customName;
  t.color = entry.color;
  t.abstractTagId = entry.id;
  return t;
}

std::vector<AbstractTagModel> selectableCatalogueEntries(const std::vector<AbstractTagModel>& catalogue,
                                                         const std::vector<TagModel>& chosen) {
  std::vector<AbstractTagModel> out;
  for (const auto& entry : catalogue)
    if (std::none_of(chosen.begin(), chosen.end(), [&](const TagModel& t) { return t.abstractTagId == entry.id; }))
      out.push_back(entry);
  return out;
}

int similarityPercent(double score) { return static_cast<int>(std::lround(score * 100)); }

SimilarityTone similarityTone(int percent) {
  if (percent >= 80) return SimilarityTone::green;
  if (percent < 60) return SimilarityTone::primary;
  return SimilarityTone::orange;
}

std::string similarSessionTitle(const TrainingSession& session, const SimilarSessionsTexts& texts) {
  if (session.type.empty()) return texts.unknownSession;
  const QString type = QString::fromStdString(session.type);
  return (type.left(1).toUpper() + type.mid(1).toLower()).toStdString();
}

std::string similarSessionMetricsLine(const TrainingSession& session) {
  std::vector<std::string> parts;
  if (session.hrAverage > 0) parts.push_back(std::to_string(session.hrAverage) + " bpm");
  if (session.totalDistance > 0) parts.push_back(formatDistance(session.totalDistance));
  parts.push_back(formatDuration(session.duration));
  std::string line;
  for (const auto& p : parts) line += (line.empty() ? "" : " • ") + p;
  return line;
}

BulkTagOutcome assignTagsToSessions(const AssignTagToSessionUseCase& assign, const UuidGenerator& uuids,
                                    const std::vector<TrainingSession>& sessions, const std::vector<TagModel>& tags) {
  BulkTagOutcome out;
  for (const auto& session : sessions)
    for (const auto& tag : tags) {
      const DateTime day = session.startTime.toLocal().startOfDay();
      Tag row{uuids.v4(),  tag.abstractTagId, session.startTime, session.startTime, day, day, session.id,
              tag.comment, tag.integration.empty() ? "kestrun" : tag.integration};
      if (assign.call({row}).isSuccess())
        ++out.stored;
      else
        ++out.failed;
    }
  return out;
}

}  // namespace kestrun
