#pragma once
// "Send feedback": the kind of feedback, a message, an optional contact address and optional diagnostics,
// sent to Kestrun Cloud. Nothing typed is kept once the dialog closes.
#include <QFuture>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/kernel/json.h"

namespace kestrun {

class FeedbackApiService;
class KestrunButton;
class KestrunCheckbox;
class KestrunDenseTextField;
class KestrunDropdownButton;
class KestrunOutlinedButton;

// The feedback types in the order offered, and the label of any value ("Other" for an unknown one).
const std::vector<std::string>& feedbackTypes();
QString feedbackTypeLabel(const std::string& type, bool finnish);

class FeedbackDialog : public QWidget {
  Q_OBJECT
 public:
  // `close` closes the surface the dialog lives in.
  FeedbackDialog(std::function<void()> close, std::shared_ptr<FeedbackApiService> service = nullptr,
                 QWidget* parent = nullptr);
  ~FeedbackDialog() override;

  // Shows the dialog (at most 520 wide); completes when it closes.
  static QFuture<void> show(QWidget* context);
  using QWidget::show;

  void setType(const std::string& type);
  void setMessage(const QString& text);
  void setContactEmail(const QString& text);
  void setIncludeDiagnostics(bool include);
  bool isSubmitting() const { return submitting_; }
  void submit();

  // What the dialog sends about its surroundings.
  Json contextPayload() const;
  Json diagnosticsPayload() const;

 signals:
  // The send finished (either way); for tests and observers.
  void submitFinished(bool sent);

 private:
  void syncEnabled();

  std::function<void()> close_;
  std::shared_ptr<FeedbackApiService> service_;
  std::string type_ = "bug";
  bool includeDiagnostics_ = false;
  bool submitting_ = false;
  std::shared_ptr<bool> alive_;
  KestrunDropdownButton* typeDropdown_;
  KestrunDenseTextField* message_;
  KestrunDenseTextField* contact_;
  KestrunCheckbox* diagnostics_;
  KestrunOutlinedButton* cancel_;
  KestrunButton* send_;
};

}  // namespace kestrun
