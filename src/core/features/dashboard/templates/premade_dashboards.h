#pragma once
// The three ready-made dashboards (running, cycling, sleep) a user can create in one step, built for the
// integration chosen as training source and the one chosen as recovery source.
#include <string>
#include <vector>

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

class AppLocalizations;
class UuidGenerator;

struct PremadeDashboardTemplate {
  std::string templateId;  // "premade_running", "premade_cycling", "premade_sleep"
  std::vector<KestrunWidgetSpecV2> widgets;
};

// Running (8 widgets), cycling (10) and sleep (4), in that order, with titles in the table's language.
// Every call makes new widget ids, metric keys and filter ids.
std::vector<PremadeDashboardTemplate> getPremadeDashboards(const AppLocalizations& localizations,
                                                           const std::string& trainingIntegration,
                                                           const std::string& recoveryIntegration);
std::vector<PremadeDashboardTemplate> getPremadeDashboards(const AppLocalizations& localizations,
                                                           const std::string& trainingIntegration,
                                                           const std::string& recoveryIntegration,
                                                           const UuidGenerator& uuids);

// "Running dashboard" / "Juoksun koontinäyttö" and so on; any other id comes back unchanged.
std::string premadeTemplateDisplayName(const std::string& templateId, const AppLocalizations& localizations);

}  // namespace kestrun
