#pragma once
// What a message to the agent can carry besides its text: a reference to one record of the user's data,
// with a stored form, the smaller context form the model receives, a one-line label and a preview text.
// Immutable values compared by identity. The widget kind is the one the dashboard's AI panels attach.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/enum_names.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

class KestrunWidgetSpecV2;

enum class AgentAttachmentType {
  trainingSession,
  sleepData,
  dailyActivity,
  widget,
  trainingSessionTemplate,
  plannedTrainingSession
};
KESTRUN_ENUM_NAMES(AgentAttachmentType, "trainingSession", "sleepData", "dailyActivity", "widget",
                   "trainingSessionTemplate", "plannedTrainingSession");

// The "type" value of both JSON forms: "training_session", "sleep_data", ..., "widget".
std::string_view agentAttachmentWireName(AgentAttachmentType type);
// Throws ArgumentError "Unknown attachment type: <text>".
AgentAttachmentType agentAttachmentTypeFromValue(std::string_view wireName);

class AgentAttachment {
 public:
  virtual ~AgentAttachment() = default;
  AgentAttachment(const AgentAttachment&) = delete;
  AgentAttachment& operator=(const AgentAttachment&) = delete;

  const std::string& id() const { return id_; }
  AgentAttachmentType type() const { return type_; }

  virtual Json toJson() const = 0;
  virtual Json toContextJson() const = 0;
  virtual std::string getDisplayName() const = 0;
  // `dateFormat` is the user's date pattern, for the kinds that show a date.
  virtual std::string getPreviewText(const std::string& dateFormat) const = 0;

  // The kind "type" names, read by that kind. An unknown wire name throws ArgumentError, a missing or
  // non-text one TypeError; missing required fields and unreadable date-times fail too.
  static std::shared_ptr<const AgentAttachment> fromJson(const Json& map);

 protected:
  AgentAttachment(std::string id, AgentAttachmentType type) : id_(std::move(id)), type_(type) {}

 private:
  std::string id_;
  AgentAttachmentType type_;
};

using AgentAttachmentPtr = std::shared_ptr<const AgentAttachment>;

// A dashboard widget; its id is the widget's id.
class WidgetAttachment final : public AgentAttachment {
 public:
  WidgetAttachment(std::string widgetId, std::string widgetName, std::optional<std::string> widgetType = {},
                   std::shared_ptr<const Json> widgetConfig = {});
  // Configuration = the whole specification as a map, name = its title, type = its view's name.
  static std::shared_ptr<const WidgetAttachment> fromSpecification(const KestrunWidgetSpecV2& specification);
  // "widgetId" and "widgetName" must be text; "widgetType" text and "widgetConfig" an object when present.
  // The stored "id" and "metadata" are not read. Wrong kinds throw TypeError.
  static std::shared_ptr<const WidgetAttachment> fromJson(const Json& map);

  const std::string& widgetId() const { return id(); }
  const std::string& widgetName() const { return widgetName_; }
  const std::optional<std::string>& widgetType() const { return widgetType_; }
  const std::shared_ptr<const Json>& widgetConfig() const { return widgetConfig_; }

  // "type", "id", "widgetId", "widgetName", then "widgetType" and "widgetConfig" when set, "metadata" {}.
  Json toJson() const override;
  // "type", "id", "widgetName", then "widgetType" and "widgetConfig" when set.
  Json toContextJson() const override;
  std::string getDisplayName() const override;  // "Widget: <name>"
  std::string getPreviewText(const std::string& dateFormat) const override;  // the name

 private:
  std::string widgetName_;
  std::optional<std::string> widgetType_;
  std::shared_ptr<const Json> widgetConfig_;
};

// The record's tags as its maker passed them: a JSON list of maps (null when not known), not interpreted here.
using AttachmentTags = std::shared_ptr<const Json>;

class TrainingSessionAttachment final : public AgentAttachment {
 public:
  struct Fields {
    std::string trainingSessionId;
    std::optional<std::string> sportType{};
    DateTime startTime{};
    std::optional<DateTime> endTime{};
    std::optional<double> distance{};  // metres
    std::optional<int64_t> durationMinutes{};
    std::optional<std::string> integration{};
    AttachmentTags tags{};
  };
  explicit TrainingSessionAttachment(Fields fields);
  static std::shared_ptr<const TrainingSessionAttachment> fromJson(const Json& map);
  const Fields& fields() const { return f_; }

  Json toJson() const override;
  Json toContextJson() const override;
  std::string getDisplayName() const override;
  std::string getPreviewText(const std::string& dateFormat) const override;

 private:
  Fields f_;
};

class SleepDataAttachment final : public AgentAttachment {
 public:
  struct Fields {
    std::string sleepSessionId;
    DateTime sleepStart{};
    DateTime sleepEnd{};
    std::optional<int64_t> totalSleepMinutes{};
    std::optional<std::string> sleepQuality{};
    std::optional<int64_t> sleepScore{};
    std::optional<std::string> integration{};
    AttachmentTags tags{};
  };
  explicit SleepDataAttachment(Fields fields);
  static std::shared_ptr<const SleepDataAttachment> fromJson(const Json& map);
  const Fields& fields() const { return f_; }

  Json toJson() const override;
  Json toContextJson() const override;
  std::string getDisplayName() const override;
  std::string getPreviewText(const std::string& dateFormat) const override;

 private:
  Fields f_;
};

// Its id is "daily_activity_" and the day's date (2025-03-07).
class DailyActivityAttachment final : public AgentAttachment {
 public:
  struct Fields {
    DateTime date{};
    std::optional<int64_t> steps{};
    std::optional<int64_t> caloriesBurned{};
    std::optional<int64_t> activeMinutes{};
    std::optional<std::string> integration{};
    AttachmentTags tags{};
  };
  explicit DailyActivityAttachment(Fields fields);
  static std::shared_ptr<const DailyActivityAttachment> fromJson(const Json& map);
  const Fields& fields() const { return f_; }

  Json toJson() const override;
  Json toContextJson() const override;
  std::string getDisplayName() const override;
  std::string getPreviewText(const std::string& dateFormat) const override;

 private:
  Fields f_;
};

class TrainingSessionTemplateAttachment final : public AgentAttachment {
 public:
  struct Fields {
    std::string templateId;
    std::string templateName;
    std::optional<std::string> workoutType{};
    std::optional<int64_t> phaseCount{};
    std::optional<std::string> description{};
  };
  explicit TrainingSessionTemplateAttachment(Fields fields);
  static std::shared_ptr<const TrainingSessionTemplateAttachment> fromJson(const Json& map);
  const Fields& fields() const { return f_; }

  Json toJson() const override;
  Json toContextJson() const override;
  std::string getDisplayName() const override;
  std::string getPreviewText(const std::string& dateFormat) const override;

 private:
  Fields f_;
};

class PlannedTrainingSessionAttachment final : public AgentAttachment {
 public:
  struct Fields {
    std::string plannedSessionId;
    std::string sessionName;
    DateTime scheduledDate{};
    std::optional<std::string> templateId{};
    std::optional<std::string> status{};
    std::optional<int64_t> estimatedDurationMinutes{};
    std::optional<std::string> workoutType{};
  };
  explicit PlannedTrainingSessionAttachment(Fields fields);
  static std::shared_ptr<const PlannedTrainingSessionAttachment> fromJson(const Json& map);
  const Fields& fields() const { return f_; }

  Json toJson() const override;
  Json toContextJson() const override;
  std::string getDisplayName() const override;
  std::string getPreviewText(const std::string& dateFormat) const override;

 private:
  Fields f_;
};

}  // namespace kestrun
