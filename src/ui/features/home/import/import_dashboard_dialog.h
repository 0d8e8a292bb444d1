#pragma once
// The dashboard import dialog: paste (or load from a file) dashboard JSON, or pick one of the premade
// dashboards for a training and a recovery integration. It creates nothing itself: it closes with the
// dashboards to create, name to widgets, and its caller makes them.
#include <QFuture>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/features/home/import/dashboard_json_import.h"

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace kestrun {

class JsonHighlightedWidget;
class KestrunButton;
class KestrunSegmentedControl;
class OutlinedFieldBase;
class PlatformFileDialogs;
class ThemedLabel;

class ImportDashboardDialog : public QWidget {
  Q_OBJECT
 public:
  using Closer = std::function<void(DashboardImportResult)>;

  // `mobileSized`: the app's phone-sized window test (narrower than 850) for the view that opens it.
  ImportDashboardDialog(bool mobileSized, std::shared_ptr<PlatformFileDialogs> files, QWidget* parent = nullptr);

  // Shows the dialog (a bottom sheet on a phone-sized window, the kit's dialog otherwise). `onImport` gets
  // the result when the dialog closes with one; nothing is called when it is dismissed. Completes when the
  // dialog has closed.
  static QFuture<void> show(QWidget* context, std::function<void(const DashboardImportResult&)> onImport,
                            std::shared_ptr<PlatformFileDialogs> files = {});

  void setCloser(Closer close) { close_ = std::move(close); }

  // What the controls do, reachable for tests.
  int selectedTab() const { return tab_; }
  void selectTab(int tab);
  QString jsonText() const;
  void setJsonText(const QString& text);
  bool isPreview() const { return preview_; }
  void setPreview(bool preview);
  const std::optional<QString>& errorText() const { return error_; }
  void pickFile();
  // Parses on a worker; the dialog closes with the result or shows the error. Completes when done.
  QFuture<void> tryImportJson();
  std::optional<int> selectedPremade() const { return selectedPremade_; }
  void selectPremade(int index);
  const std::string& trainingIntegration() const { return training_; }
  const std::string& recoveryIntegration() const { return recovery_; }
  void setTrainingIntegration(const std::string& key);
  void setRecoveryIntegration(const std::string& key);
  void importPremadeDashboard();

 private:
  QWidget* buildJsonImport();
  QWidget* buildPremadeDashboards();
  QWidget* buildIntegrationSelector(const QString& label, bool training);
  void rebuildPremadeList();
  void setError(std::optional<QString> error);
  void refreshError();
  QString tr2(const char* en, const char* fi) const;

  std::shared_ptr<PlatformFileDialogs> files_;
  Closer close_;
  bool mobile_ = false;
  int tab_ = 0;
  bool preview_ = false;
  bool importing_ = false;
  std::optional<QString> error_;
  std::optional<int> selectedPremade_;
  std::string training_ = "polar";
  std::string recovery_ = "oura";

  QTabBar* tabs_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  KestrunSegmentedControl* modeSwitch_ = nullptr;
  QStackedWidget* editorStack_ = nullptr;
  OutlinedFieldBase* editor_ = nullptr;
  JsonHighlightedWidget* viewer_ = nullptr;
  QWidget* viewerHolder_ = nullptr;
  ThemedLabel* premadeError_ = nullptr;
  QWidget* premadeList_ = nullptr;
  QVBoxLayout* premadeRows_ = nullptr;
  KestrunButton* importButton_ = nullptr;
};

}  // namespace kestrun
