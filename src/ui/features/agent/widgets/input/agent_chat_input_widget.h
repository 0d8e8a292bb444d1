#pragma once
// The composer of the AI chat in its plain-field form: a text field of one to three lines over a toolbar
// of chips (attach, one per attachment) with the cancel and send buttons. It holds no conversation state:
// the host gives flags and callbacks and receives the trimmed draft on send. Enter sends; Shift+Enter
// breaks the line.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/features/agent/attachments/models/agent_attachment.h"

class QPlainTextEdit;
class QVariantAnimation;

namespace kestrun {

class FlowLayout;

struct AgentChatInputOptions {
  std::function<void(const QString& text)> onSendMessage;
  std::function<void()> onCancel;  // given while a request runs
  bool isEnabled = true;
  bool isProcessing = false;
  bool showProcessingSpinner = true;
  QString hintText;
  std::vector<AgentAttachmentPtr> attachments;
  std::function<void()> onAttachPressed;
  std::function<void(const std::string& attachmentId)> onAttachmentRemoved;
  bool useBorderlessStyle = false;
  std::optional<QColor> inputContainerColor;
  std::optional<QColor> inputBorderColor;
  std::optional<double> trailingOverlayWidth;
  // Passed on to the integrations badge of the toolbar, which the full chat composer draws.
  bool showIntegrationsChipWhenEmpty = false;
  std::optional<std::vector<std::string>> integrationsChipOverride;
  std::function<void()> onIntegrationsChipTap;
  bool autofocus = false;
  // No safe area and no on-screen keyboard on this platform: both are accepted and have no effect.
  bool applyInputSafeArea = true;
  bool applyKeyboardInset = false;
};

class AgentChatInputWidget : public QWidget {
  Q_OBJECT
 public:
  explicit AgentChatInputWidget(AgentChatInputOptions options, QWidget* parent = nullptr);
  ~AgentChatInputWidget() override;

  // The host's new values; the draft and the focus stay.
  void setOptions(AgentChatInputOptions options);
  const AgentChatInputOptions& options() const { return o_; }

  // 12 on phone-sized screens, else 8: hosts align other content with the composer by it.
  static int composerOuterInset(const QWidget* context);
  // The chat input that encloses `place` (the place itself included), or null.
  static AgentChatInputWidget* of(const QWidget* place);

  QString draftText() const;
  // Replaces the draft, cursor at its end, without focusing the field.
  void setDraftText(const QString& text);
  // Appends to the draft after one space (or replaces an empty one) and focuses the field.
  void injectText(const QString& text);
  // Sends the trimmed draft unless it is blank, the composer is disabled or a request runs.
  void sendMessage();

  bool canSend() const;
  bool isToolbarCollapsed() const;
  QPlainTextEdit* field() const { return field_; }
  QWidget* sendButton() const { return send_; }
  QWidget* cancelButton() const { return cancel_; }
  QWidget* attachChip() const { return attach_; }
  std::vector<QWidget*> attachmentChips() const;
  double focusValue() const { return focus_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void rebuildChips();
  void refresh();
  void updateFieldHeight();
  void setFocused(bool focused);
  QColor fillColor(double t) const;
  QColor borderColor(double t) const;
  bool drawsRing() const;

  AgentChatInputOptions o_;
  QWidget* body_;
  QWidget* fieldBox_;
  QPlainTextEdit* field_;
  QWidget* inFieldCancel_;
  QWidget* toolbar_;
  QWidget* chipArea_;
  FlowLayout* chips_;
  QWidget* attach_ = nullptr;
  QWidget* cancel_;
  QWidget* send_;
  QVariantAnimation* ring_;
  QVariantAnimation* breathing_;
  double focus_ = 0;
  double breath_ = 0;
  bool focused_ = false;
};

}  // namespace kestrun
