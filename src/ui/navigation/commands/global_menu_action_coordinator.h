#pragma once
// What the menu bar's items and the navigation hot keys do. Each action reaches the app through the service
// container and the app navigator's current context, never through the view that has focus, so a menu item
// and its hot key always do the same thing. Registered lazily in the service container; UI thread only.
#include <memory>

#include "core/kernel/service_container.h"

namespace kestrun {

class GlobalMenuActionCoordinator : public Lifecycle {
 public:
  // The registered coordinator; throws when none is.
  static std::shared_ptr<GlobalMenuActionCoordinator> to();

  // With a navigation context: the palette with no extra commands.
  void openCommandPalette();
  // The Home dashboard refresh of the main navigation (only while Home shows).
  void refreshDashboard();
  // With a navigation context: the settings.
  void openSettings();
  // The manual import of training files (also without a context).
  void importTrainingFile();
  // With a navigation context: "Kestrun Help: Help menu integration is coming soon. Use Command Palette for now."
  void openHelpPlaceholder();
};

}  // namespace kestrun
