#pragma once
// The store of workout templates. Every operation blocks and throws on a store error, so UI callers run it on
// a worker; every operation first waits for the one-time import of the legacy template file.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/features/planning/templates/training_session_template.h"

namespace kestrun {

class LiveQuery;

class AbstractTrainingSessionTemplateRepository {
 public:
  virtual ~AbstractTrainingSessionTemplateRepository() = default;

  // The full list now and after every change of the templates or their tag links, loads one after another;
  // lists arrive on the writing thread. A failed load (the import included) goes to `onError` and ends the
  // stream (no query is returned); without `onError` it is thrown.
  virtual std::unique_ptr<LiveQuery> templatesStream(std::function<void(std::vector<TrainingSessionTemplate>)> onList,
                                                     std::function<void(const std::string&)> onError = {}) = 0;
  // Oldest first, then by id; tag ids sorted, date-times in UTC.
  virtual std::vector<TrainingSessionTemplate> getTemplates() = 0;
  // An empty id gets a new one and `createdDate` now; an existing id is overwritten.
  virtual void saveTemplate(const TrainingSessionTemplate& tmpl) = 0;
  // Stamps `modifiedDate` now; an unknown id is inserted.
  virtual void updateTemplate(const TrainingSessionTemplate& tmpl) = 0;
  // Removes the template and its tag links; a missing id changes nothing.
  virtual void deleteTemplate(const std::string& id) = 0;
  // The template linked to the Intervals workout of that id, if any.
  virtual std::optional<TrainingSessionTemplate> getTemplateByIntegrationId(const std::string& externalId) = 0;
};

}  // namespace kestrun
