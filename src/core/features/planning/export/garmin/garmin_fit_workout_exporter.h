#pragma once
// Planned sessions as FIT workout files (file type 5) for Garmin devices: a full file with the template's
// steps when the session's template has any, a basic one-step file otherwise. Stateless; every operation
// blocks, so UI callers run it on a worker.
//
// Pace targets are read as seconds per kilometre (the template model's scale) and written as speeds.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/features/planning/templates/training_session_template.h"

namespace kestrun {

struct PlannedTrainingSession;

namespace fit {
class FitFileBuilder;
}

class GarminFitWorkoutExporter {
 public:
  // Creates `folder` (with its parents) when missing; a folder that cannot be made fails the whole call.
  // Each session's file replaces any file of its name; a session whose file fails is logged and left out
  // of the answer, which maps session ids to the paths written.
  static std::map<std::string, std::string> exportPlannedSessions(const std::string& folder,
                                                                  const std::vector<PlannedTrainingSession>& sessions,
                                                                  const std::vector<TrainingSessionTemplate>& templates);

  static std::vector<uint8_t> createWorkoutFitFile(const PlannedTrainingSession& session,
                                                   const TrainingSessionTemplate& tmpl);
  static std::vector<uint8_t> createBasicWorkoutFitFile(const PlannedTrainingSession& session,
                                                        const TrainingSessionTemplate* tmpl);

  // "2025-03-07_0930_<title part>_workout.fit"; the title part keeps ASCII letters, digits, "_", white space
  // and "-" and turns spaces into "_", so the name never leaves the folder it is joined to.
  static std::string generateFileName(const PlannedTrainingSession& session, const TrainingSessionTemplate& tmpl);
  // The same with "basic_workout" as the title part when there is no template.
  static std::string generateBasicFileName(const PlannedTrainingSession& session, const TrainingSessionTemplate* tmpl);

  // The workout_step messages a list of steps writes: one per regular step; per repeat block its children's
  // and one of its own, none at all when its children write nothing.
  static int calculateValidSteps(const std::vector<WorkoutStep>& steps);

  // FIT sport number of a workout type.
  static int64_t sportOf(WorkoutType type);
  // FIT duration type and whole-number duration value (seconds, metres or repetitions) of a length.
  static int64_t mapDurationType(const Length& length);
  static int64_t mapDurationValue(const Length& length);
  // Zone 1 to 5 of a percentage of threshold heart rate (bounds inclusive; not a number gives 5).
  static int64_t heartRateZoneOfPercent(double percent);

 private:
  static int addWorkoutSteps(fit::FitFileBuilder& builder, const WorkoutStep& step, int startIndex);
};

}  // namespace kestrun
